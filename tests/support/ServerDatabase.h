#pragma once

// A fresh database made from schema.sql through the private Firebird server that the test run
// starts on the loopback address (scripts/fbserver, the ctest fixture "fbserver"). The variable
// DORVIKA_TEST_SERVER names the server's folder; its file "port" says where it listens.

#include "platform/db/Connection.h"

#include <QString>

class ServerDatabase {
public:
    // Why no server can be used; empty when one runs. Unset DORVIKA_TEST_SERVER (a test program
    // run by hand) says so; a named folder without a running server is an error to report.
    static QString unavailable(bool *expected = nullptr);

    ServerDatabase();   // creates the database through the server
    ~ServerDatabase();  // and drops it

    db::ConnectParams params() const { return m_params; }

private:
    db::ConnectParams m_params;
};
