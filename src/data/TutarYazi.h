#pragma once
#include <QString>
QString SayiYazi(double x);
QString TutarYazi(const QString &mainUnit, const QString &fracUnit, int fracDigits, double amount);
