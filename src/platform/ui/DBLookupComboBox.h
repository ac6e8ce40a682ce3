#pragma once

#include "platform/ui/FieldBound.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace ui {

// A drop-down list whose items are the rows of another dataset: it shows a list field of those
// rows and stores the chosen row's key field in the bound field (P_STOK_BIRIM.BIRIM into
// T_AYAR.BIRIM; key and list field may be the same). The box shows the item whose key equals the
// bound field's value, or nothing when no row has it. Only keys in the list can be chosen.
//
// The list is read in full (every row of the list dataset, without moving its current row) and
// read again after the list dataset changes: at once when the box next shows its field or opens,
// otherwise as soon as the event loop runs.
class DBLookupComboBox : public QComboBox, public FieldBound {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    // listField empty: the key field is shown.
    void setListSource(ds::DataSource *source, const QString &keyField, const QString &listField = QString());
    ds::DataSource *listSource() const;
    // Reads the list again now.
    void refreshList();

    void showPopup() override;

private:
    void showField();
    void listChanged();
    void ensureList();
    void readList();
    void choose(int index);

    QPointer<ds::DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    std::vector<QMetaObject::Connection> m_listConnections;
    bool m_listDirty = true;
    bool m_refreshQueued = false;
    int m_listBusy = 0;       // list dataset changes announced and not yet finished
    bool m_showing = false;   // the box is being filled or set by us, not by the user
};

} // namespace ui
