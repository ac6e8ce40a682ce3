#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QString>

// A shop database big enough to show costs that grow with the data: 100,000 stock cards and a
// million movement lines, one stock carrying 200,000 of them and another exactly 10.
namespace bench {

constexpr int kStockCount = 100000;
constexpr int kLineCount = 1000000;
constexpr int kHotLines = 200000;
constexpr int kColdLines = 10;

struct BenchDatabase {
    QString path;
    int companyId = 1;
    int firstStock = 0;  // stock n (0-based) has STOK_ID firstStock + n
    int hotStock = 0;    // STOK_ID of the stock with kHotLines lines
    int coldStock = 0;   // STOK_ID of the stock with kColdLines lines
    double generationSeconds = 0;  // 0 when a complete cached file was reused
    bool cleaned = false;          // backed up and restored once after generation
};

// How the database was made clean before anything is timed, for the benchmarks' output.
const char *cleanedBy();

// EAN-13 barcode of stock n (0-based): "869", nine digits unique per n, check digit.
QString barcode(int n);

// The database named by DORVIKA_BENCH_DB, or the default file under the build directory.
// A complete file from an earlier run is reused; anything else is generated afresh, with
// progress on stderr.
BenchDatabase benchDatabase();

// A copy of the benchmark database beside it, named `name`, for a benchmark whose program writes
// as it works, so that the cached file stays as generated; owner-only like the program's files.
// The copy is removed when the returned object goes. DbError when it cannot be made.
struct DatabaseCopy {
    QString path;
    explicit DatabaseCopy(const QString &name);
    ~DatabaseCopy();
    DatabaseCopy(const DatabaseCopy &) = delete;
    DatabaseCopy &operator=(const DatabaseCopy &) = delete;
};

// The same data generated into `path` by another schema's text (an older one, for the upgrade);
// a file this made completely before is reused as it is.
BenchDatabase generateWithSchema(const QString &path, const QString &schemaText);

// Whether the cached database at `path` was made by this schema (markSchema wrote its mark when
// it was made); a file made by any other schema text is made again.
bool matchesSchema(const QString &path);
void markSchema(const QString &path);

// Runs the registered benchmarks against the benchmark database, attached with one started
// transaction as the program works; `session` points at it while they run. Returns the exit code.
struct Session {
    BenchDatabase data;
    db::Connection conn;
    db::Transaction tr{conn};
};
extern Session *session;
int runBenchmarks(int argc, char **argv);

} // namespace bench
