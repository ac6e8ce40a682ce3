#include "platform/ui/DBLabel.h"

#include "platform/dataset/DataSource.h"

namespace ui {

DBLabel::DBLabel(QWidget *parent) : QLabel(parent), FieldBound(this, &DBLabel::showField)
{
    // Field text is data, not markup.
    setTextFormat(Qt::PlainText);
}

void DBLabel::showField()
{
    const ds::Field *f = link()->field();
    setText(f ? f->displayText() : QString());
}

} // namespace ui
