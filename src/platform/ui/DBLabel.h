#pragma once

#include "platform/ui/FieldBound.h"

#include <QLabel>

namespace ui {

// A read-only label showing a field's display text (with the field's display format, e.g.
// "1.234,50"); empty without an open dataset.
class DBLabel : public QLabel, public FieldBound {
    Q_OBJECT
public:
    explicit DBLabel(QWidget *parent = nullptr);

private:
    void showField();

};

} // namespace ui
