#pragma once

#include "platform/ui/FieldBound.h"

#include <QCheckBox>

namespace ui {

// A check box bound to a field that stores one text when ticked and another when not ("True" /
// "False" by default, the program's flag texts). It shows ticked only when the field holds the
// ticked text exactly ("true", "TRUE" or an empty field show unticked). A click writes at once.
class DBCheckBox : public QCheckBox, public FieldBound {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);

    void setValues(const QString &checked, const QString &unchecked);
    const QString &valueChecked() const { return m_checked; }
    const QString &valueUnchecked() const { return m_unchecked; }

private:
    void showField();
    void userClicked(bool checked);

    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

} // namespace ui
