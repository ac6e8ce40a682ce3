#include "platform/ui/DBEdit.h"

#include "platform/dataset/DataSetError.h"
#include "platform/dataset/DataSource.h"
#include "platform/ui/TurkishUpperCase.h"

#include <QFocusEvent>

namespace ui {

namespace {

bool fieldTakes(const ds::Field &field, const QString &text)
{
    try {
        field.fromText(text);
        return true;
    } catch (const ds::ConversionError &) {
        return false;
    }
}

} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), FieldBound(this, &DBEdit::showField)
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::commit);
    showField();
}

void DBEdit::rebinding(ds::DataSource *previous, ds::DataSource *source)
{
    if (previous)
        previous->removePendingWriter(this);
    // A post by a key or a tool button while the box holds text its field has not taken yet
    // writes that text first; if the field refuses it, the post stops with the field's error.
    if (source)
        source->addPendingWriter(this, [this] {
            if (!m_unwritten)
                return;
            const QString typed = text();
            link()->write([&](ds::Field &f) { f.setEditText(typed); });
            m_unwritten = false;
        });
}

void DBEdit::setTurkishUpperCase(bool on)
{
    if (on == turkishUpperCase())
        return;
    if (on) {
        TurkishUpperCase::install(this);
    } else {
        const QValidator *old = validator();
        setValidator(nullptr);
        delete old;
    }
}

bool DBEdit::turkishUpperCase() const
{
    return qobject_cast<const TurkishUpperCase *>(validator()) != nullptr;
}

void DBEdit::showField()
{
    m_unwritten = false;
    const ds::Field *f = link()->field();
    QLineEdit::setReadOnly(!link()->canModify());
    // No length limit on the box: a paste longer than the column is refused by the field with
    // a word, instead of being cut by the box without one.
    const QString shown = !f ? QString() : hasFocus() ? f->editText() : f->displayText();
    // Setting the same text again would move the cursor to the end.
    if (shown != text())
        setText(shown);
}

void DBEdit::userEdited(const QString &text)
{
    m_unwritten = true;
    const auto result = link()->tryWrite([&](ds::Field &f) {
        if (fieldTakes(f, text)) {
            f.setEditText(text);
            m_unwritten = false;
        }
    });
    if (result != FieldLink::WriteResult::Written)
        showField();
}

void DBEdit::commit()
{
    if (!m_unwritten)
        return;
    const QString typed = text();
    switch (link()->tryWrite([&](ds::Field &f) { f.setEditText(typed); })) {
    case FieldLink::WriteResult::Written:
        m_unwritten = false;
        if (!hasFocus())
            showField();
        break;
    case FieldLink::WriteResult::Refused:
        showField();
        break;
    case FieldLink::WriteResult::Failed:
        // Back to the box once the focus change that brought us here is over.
        QMetaObject::invokeMethod(this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        }, Qt::QueuedConnection);
        break;
    }
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_unwritten && event->reason() != Qt::PopupFocusReason) {
        showField();
        // A text box opens with the cursor after its text, never with the text selected: a
        // hurried key would otherwise replace a whole name.
        if (const ds::Field *f = link()->field(); f && f->dataType() == ds::FieldType::String) {
            deselect();
            end(false);
        }
    }
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);  // may write an unwritten text (editingFinished)
    if (!m_unwritten && event->reason() != Qt::PopupFocusReason)
        showField();
}

} // namespace ui
