/*
 * Connects an editor to one named field of a data source and writes the user's changes through it.
 * bind swaps the source's signals, field looks the field up by name on each call, and write and
 * tryWrite put the dataset into edit before assigning. The source's signals that the shown value
 * may have changed pass through notify, which drops them while the link's own write runs, so the
 * editor is not reset under what the user is typing. changed is the signal FieldBound connects to
 * the editor's show method.
 */
#include "platform/ui/FieldLink.h"
#include "platform/ui/FieldBound.h"

#include "platform/dataset/DataSource.h"
#include "platform/ui/Application.h"

#include <QScopedValueRollback>

namespace ui {

FieldLink::FieldLink(QObject *parent) : QObject(parent)
{
}

void FieldLink::bind(ds::DataSource *source, const QString &fieldName)
{
    // The old source's connections go, so it no longer tells this editor to show anything.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_fieldName = fieldName;
    if (source) {
        const auto own = [this](ds::Field *f) {
            // Only changes of this link's own field count, by name without regard to case, so
            // "birim" matches "BIRIM".
            if (f && f->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                notify();
        };
        m_connections = {
            connect(source, &ds::DataSource::recordChanged, this, &FieldLink::notify),
            connect(source, &ds::DataSource::dataSetChanged, this, &FieldLink::notify),
            connect(source, &ds::DataSource::fieldChanged, this, own),
            // Read-only looks follow the state, e.g. a dataset that only now can be edited.
            connect(source, &ds::DataSource::stateChanged, this, &FieldLink::notify),
            connect(source, &QObject::destroyed, this, &FieldLink::changed),
        };
    }
    // Sent on every bind, a null source included, so the editor shows the new field or nothing at
    // once.
    emit changed();
}

ds::DataSource *FieldLink::dataSource() const
{
    return m_source;
}

ds::Field *FieldLink::field() const
{
    // Looked up again on each call, so a dataset that was closed, reopened or rebuilt is followed;
    // the pointer should not be kept across those.
    ds::DataSet *d = m_source ? m_source->dataSet() : nullptr;
    if (!d || !d->isActive() || m_fieldName.isEmpty())
        return nullptr;
    ds::Field *f = d->findField(m_fieldName);
    // A field without a row index is treated as missing.
    return f && f->index() >= 0 ? f : nullptr;
}

void FieldLink::setReadOnly(bool readOnly)
{
    // Setting the same value sends no signal.
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit changed();
}

bool FieldLink::canModify() const
{
    const ds::Field *f = field();
    // Writable only when the link, the field and the dataset all allow it.
    return f && !m_readOnly && !f->readOnly() && f->dataSet().canModify();
}

bool FieldLink::write(const std::function<void(ds::Field &)> &assign)
{
    ds::Field *f = field();
    if (!f || !canModify())
        return false;
    // Set through edit and assign, so the record, state and field signals they raise do not make
    // the editor show the field again; the rollback clears it even when either throws.
    const QScopedValueRollback guard(m_writing, true);
    // An edit the source does not start leaves the field unassigned and counts as refused.
    if (!m_source->edit())
        return false;
    assign(*f);
    return true;
}

FieldLink::WriteResult FieldLink::tryWrite(const std::function<void(ds::Field &)> &assign)
{
    try {
        // A false return is Refused; a throw is Failed, after the error has been shown.
        return write(assign) ? WriteResult::Written : WriteResult::Refused;
    } catch (...) {
        Application::reportError(std::current_exception());
        return WriteResult::Failed;
    }
}

void FieldLink::notify()
{
    if (!m_writing)
        emit changed();
}

void FieldBound::bind(ds::DataSource *source, const QString &fieldName)
{
    // Runs while dataSource still returns the old source, so the editor sees both before the link
    // switches.
    rebinding(m_link->dataSource(), source);
    m_link->bind(source, fieldName);
}

} // namespace ui
