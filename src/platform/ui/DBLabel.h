#pragma once

#include <QLabel>

namespace ds {
class DataSource;
class Field;
} // namespace ds

namespace ui {

class FieldLink;

// A read-only label showing a field's display text (with the field's display format, e.g.
// "1.234,50"); empty without an open dataset.
class DBLabel : public QLabel {
    Q_OBJECT
public:
    explicit DBLabel(QWidget *parent = nullptr);

    void bind(ds::DataSource *source, const QString &fieldName);
    ds::DataSource *dataSource() const;
    QString fieldName() const;
    ds::Field *field() const;

private:
    void showField();

    FieldLink *m_link;
};

} // namespace ui
