// A store in a data root of its own, on a database file made empty
// beforehand so that no template is needed: for the store's own tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "tavrin_db/tavrin_db.h"

struct StoreOnEmptyDatabase {
    QTemporaryDir data;
    std::unique_ptr<TavrinDb> db;

    StoreOnEmptyDatabase() {
        QDir(data.path()).mkpath(TavrinDb::folder_name);
        QFile file(data.filePath(QString(TavrinDb::folder_name) + "/" + TavrinDb::database_name));
        file.open(QIODevice::WriteOnly);
        file.close();
        qputenv("LOCALAPPDATA", data.path().toUtf8());
        db = std::make_unique<TavrinDb>();
    }
};
