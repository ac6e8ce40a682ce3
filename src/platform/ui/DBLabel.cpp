#include "platform/ui/DBLabel.h"

#include "platform/dataset/DataSource.h"
#include "platform/ui/FieldLink.h"

namespace ui {

DBLabel::DBLabel(QWidget *parent) : QLabel(parent), m_link(new FieldLink(this))
{
    // Field text is data, not markup.
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldLink::changed, this, &DBLabel::showField);
}

void DBLabel::bind(ds::DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

ds::DataSource *DBLabel::dataSource() const
{
    return m_link->dataSource();
}

QString DBLabel::fieldName() const
{
    return m_link->fieldName();
}

ds::Field *DBLabel::field() const
{
    return m_link->field();
}

void DBLabel::showField()
{
    const ds::Field *f = m_link->field();
    setText(f ? f->displayText() : QString());
}

} // namespace ui
