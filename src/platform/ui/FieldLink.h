#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace ds {
class DataSource;
class Field;
} // namespace ds

namespace ui {

// What a data-aware editor holds: a data source and the name of the field it shows. The link
// tells the editor when to show the field again (the dataset opened, closed, moved to another
// row, posted, cancelled, or code changed the value) and writes the user's changes through the
// field, putting the dataset into edit first.
class FieldLink : public QObject {
    Q_OBJECT
public:
    enum class WriteResult {
        Written,
        Refused,  // nothing to write to: unbound, closed, read-only, or no autoEdit
        Failed,   // the dataset or the field threw; the error box has been shown
    };

    explicit FieldLink(QObject *parent = nullptr);

    void bind(ds::DataSource *source, const QString &fieldName);
    ds::DataSource *dataSource() const;
    const QString &fieldName() const { return m_fieldName; }

    // The field of the open dataset; nullptr when unbound, closed or the dataset has no such field.
    ds::Field *field() const;

    // The editor's own read-only flag. A read-only field or a dataset that cannot be written
    // makes the editor read-only as well.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool canModify() const;

    // Writes a change the user made: starts the edit (as the source's autoEdit allows) and runs
    // `assign` on the field. Refused when there is nothing that may be written. Errors (a
    // refused edit, a text the field cannot take) propagate.
    bool write(const std::function<void(ds::Field &)> &assign);
    // The same, showing an error in the program's one error box (ds::Abort silently).
    WriteResult tryWrite(const std::function<void(ds::Field &)> &assign);

signals:
    // The editor should show the field again.
    void changed();

private:
    void notify();

    QPointer<ds::DataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_writing = false;  // our own write: the editor already shows what is being written
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace ui
