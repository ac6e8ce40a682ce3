#include "data/TutarYazi.h"
QString SayiYazi(double){return {};} QString TutarYazi(const QString&,const QString&,int,double){return {};}
