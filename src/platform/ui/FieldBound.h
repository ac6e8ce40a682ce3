#pragma once

#include "platform/ui/FieldLink.h"

namespace ui {

// What every data-aware editor has in common: its data source, the name of its field, the field
// itself and its own read-only flag, kept by one FieldLink. The editor derives from its Qt widget
// and from this, and shows the field again whenever the link says so.
class FieldBound {
public:
    void bind(ds::DataSource *source, const QString &fieldName);
    ds::DataSource *dataSource() const { return m_link->dataSource(); }
    QString fieldName() const { return m_link->fieldName(); }
    // The field of the open dataset; nullptr when unbound, closed or the field is missing.
    ds::Field *field() const { return m_link->field(); }
    // The editor refuses input; so it does for a read-only field or a dataset that cannot be written.
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

protected:
    // The link is the editor's child; `show` runs each time the field should be shown again.
    template <class Editor>
    FieldBound(Editor *editor, void (Editor::*show)()) : m_link(new FieldLink(editor))
    {
        QObject::connect(m_link, &FieldLink::changed, editor, show);
    }
    virtual ~FieldBound() = default;

    FieldLink *link() const { return m_link; }
    // Called when the editor is bound to another source, before the link follows it.
    virtual void rebinding(ds::DataSource * /*previous*/, ds::DataSource * /*next*/) {}

private:
    FieldLink *m_link;
};

} // namespace ui
