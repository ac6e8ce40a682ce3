#pragma once

#include "platform/dataset/DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace ds {

// What editors, grids and master links attach to: it points to a dataset (which may be
// replaced at run time) and passes the dataset's signals on, so that whoever is attached
// follows whichever dataset the source points to.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const { return m_ds; }
    void setDataSet(DataSet *dataSet);

    // Bound editors may put the dataset into Edit when the user starts typing.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

    DataSet::State state() const { return m_ds ? m_ds->state() : DataSet::Inactive; }
    // What an editor does before it writes a field: true when the dataset is (now) in Edit or
    // Insert, starting the edit if autoEdit allows.
    bool edit();

    // Editors that may hold typed text not yet in their field register here. Before the dataset
    // posts, or decides whether leaving the row posts it, every `write` runs; one that throws
    // (the field refuses the text) stops the post, so typed text is never silently dropped.
    // Before it cancels the row or deletes it, every `drop` runs: the typed text goes with the
    // row and is never written later. Both go with their owner.
    void addPendingWriter(QObject *owner, std::function<void()> write, std::function<void()> drop = {});
    void removePendingWriter(QObject *owner);

signals:
    void dataSetAboutToChange();
    void dataSetChanged();
    // Passed on from the dataset (see DataSet).
    void stateChanged(ds::DataSet::State state);
    void currentRowChanged(int row);
    void fieldChanged(ds::Field *field);
    void recordChanged();
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);

private:
    friend class DataSet;
    void connectDataSet();
    void notifyDetails();
    void writePending();
    void dropPending();

    QPointer<DataSet> m_ds;
    bool m_autoEdit = true;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<QPointer<DataSet>> m_details;  // datasets that use this source as master
    struct PendingWriter {
        QPointer<QObject> owner;
        std::function<void()> write;
        std::function<void()> drop;
    };
    std::vector<PendingWriter> m_writers;
    bool m_writingPending = false;
};

} // namespace ds
