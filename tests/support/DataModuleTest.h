#pragma once

// A fresh database in a folder that also stands for the program's folder, the data module
// attached to it with the settings, users and company open, and scripted message boxes.
// prepareProgramDir() runs first, for a test suite that needs files there (templates).

#include "ScriptedResponder.h"

#include "data/Baglanti.h"
#include "data/Schema.h"
#include "data/U_DB.h"
#include "platform/ProgramDir.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class DataModuleTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::ConnectParams params;
    std::unique_ptr<TDM> dm;
    ScriptedResponder boxes;

    virtual void prepareProgramDir() {}

    void SetUp() override
    {
        prepareProgramDir();
        platform::setProgramDir(dir.path());
        params = defaultConnectParams(dir.filePath(QStringLiteral("shop.fdb")));
        dorvika::createDatabase(params);
        dm = std::make_unique<TDM>();
        dm->connectTo(params);
        dm->settings().T_Ayar()->open();
        dm->settings().Q_Kullanici()->open();
        dm->settings().Q_Firma()->open();
    }

    void TearDown() override
    {
        dm.reset();
        platform::setProgramDir(QString());
    }

    ds::Field *f(ds::DataSet *d, const char *name) { return d->fieldByName(QString::fromLatin1(name)); }
};
