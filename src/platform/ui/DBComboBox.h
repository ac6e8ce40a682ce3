#pragma once

#include <QComboBox>

namespace ds {
class DataSource;
class Field;
} // namespace ds

namespace ui {

class FieldLink;

// An editable combo box with a fixed list of texts, bound to a field that stores the text.
// A text chosen from the list or typed is written at once (typing puts the dataset into edit);
// a text the field refuses is reported and the box shows the field again. Non-editable, the box
// shows the item whose text equals the field's, or nothing.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void bind(ds::DataSource *source, const QString &fieldName);
    ds::DataSource *dataSource() const;
    QString fieldName() const;
    ds::Field *field() const;

    void setItems(const QStringList &items);
    void setReadOnly(bool readOnly);

private:
    void showField();
    void writeText(const QString &text);

    FieldLink *m_link;
    bool m_showing = false;
};

} // namespace ui
