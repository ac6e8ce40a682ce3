#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class BackgroundQuery;
}

namespace ds {

class DataSet;

// Counts and sums over every row a dataset's statement selects, computed by the database with
// one aggregate over the same statement and parameter values
// (SELECT COUNT(*), SUM(a), ... FROM (<statement>)), so the dataset itself never reads all its
// rows for them. The statement runs in the background (db::BackgroundQuery): the window keeps
// taking keys, the figures follow. They are recomputed once the event loop is idle after each
// open, post, delete or refresh; a result for an earlier state (a search replaced since) is
// dropped, never shown. Work of the window's own on the database cuts a run short; it starts
// again once the window is idle.
//
// The figures are the database's: a row being inserted counts once it is posted.
//
// A dataset whose columns the database computes per row at a cost (a subquery per row) may carry
// an aggregate of its own that reaches the same figures more cheaply; see setAggregate.
class Totals : public QObject {
    Q_OBJECT
public:
    enum class Kind { Count, Sum };
    struct Item {
        Kind kind;
        QString field;  // of the dataset; unused for Count
    };
    // Given the items and the statement the dataset was opened with: one statement returning one
    // row with a column per item, in order, over the same parameters. An empty text: the
    // aggregate over the statement.
    using Aggregate = std::function<QString(const std::vector<Item> &items, const QString &select)>;

    explicit Totals(DataSet &dataSet, QObject *parent = nullptr);
    ~Totals() override;

    // The dataset's own aggregate, for every Totals over it from now on; it goes with the dataset.
    static void setAggregate(DataSet &dataSet, Aggregate aggregate);

    DataSet &dataSet() const { return m_ds; }
    void setItems(std::vector<Item> items);
    const std::vector<Item> &items() const { return m_items; }

    // The figures of the items in order (a sum over no rows is null), for the current state.
    bool isReady() const { return m_ready; }
    const std::vector<QVariant> &values() const { return m_values; }
    // Still to come: the dataset is open, there are items, and the figures are not in.
    bool isPending() const;
    // The database could not run the aggregate over this statement; the reason.
    bool hasFailed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // Starts the aggregate now (normally it starts once the event loop is idle).
    void start();
    // Whether a run is queued or running in the background.
    bool isRunning() const;

signals:
    // Figures came in, or were dropped because the rows changed.
    void changed();

private:
    void invalidate();
    void startWhenIdle();
    QString aggregateOverRows() const;
    void deliver(quint64 generation, const std::vector<QVariant> &row, const QString &error);

    DataSet &m_ds;
    std::unique_ptr<db::BackgroundQuery> m_query;
    std::vector<Item> m_items;
    std::vector<QVariant> m_values;
    QString m_error;
    bool m_ready = false;
    bool m_scheduled = false;
    quint64 m_generation = 0;
};

} // namespace ds
