#pragma once

#include "session/TransactionalInstaller.h"

#include <QJsonValue>
#include <QString>

#include <filesystem>
#include <vector>

namespace orvane {

// What the Balanced overlay is for one instance now: its files, each file's keys and Balanced's
// value for each, read from the writes Apply makes. The record, the restore and the check whether
// Balanced still holds a key all read it, so none describes the overlay on its own.
struct BalancedOverlay {
    struct Key {
        QString name;
        QJsonValue value; // an options.txt line's text, or a JSON member's value
        bool operator==(const Key&) const = default;
    };
    struct File {
        std::filesystem::path path;
        bool options = false; // "key:value" lines, otherwise a JSON object
        std::vector<Key> keys;
        const Key* find(const QString& name) const;
        bool operator==(const File&) const = default;
    };
    std::vector<File> files;

    bool operator==(const BalancedOverlay&) const = default;

    static BalancedOverlay of(const std::vector<TransactionalInstaller::PendingWrite>& writes);

    // The file at `path` (compared standardised); nullptr when Balanced writes no such file now.
    const File* find(const std::filesystem::path& path) const;
};

} // namespace orvane
