#pragma once

#include "platform/ui/FieldBound.h"

#include <QComboBox>

namespace ui {

// An editable combo box with a fixed list of texts, bound to a field that stores the text.
// A text chosen from the list or typed is written at once (typing puts the dataset into edit);
// a text the field refuses is reported and the box shows the field again. Non-editable, the box
// shows the item whose text equals the field's, or nothing.
class DBComboBox : public QComboBox, public FieldBound {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void setItems(const QStringList &items);

private:
    void showField();
    void writeText(const QString &text);

    bool m_showing = false;
};

} // namespace ui
