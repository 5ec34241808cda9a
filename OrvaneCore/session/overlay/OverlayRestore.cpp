#include "session/overlay/OverlayRestore.h"

#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "records/BackupOwnership.h"
#include "session/EntryExists.h"
#include "session/IntactSnapshot.h"
#include "session/SnapshotFile.h"
#include "session/overlay/OverlayKeyRestore.h"
#include "session/overlay/OverlayKeyValue.h"
#include "session/overlay/OverlayRecordPlaces.h"
#include "session/overlay/OverlayTargets.h"
#include "session/overlay/UnrecordedOverlayOrigin.h"
#include "technic/TechnicFileReading.h"

#include <QJsonObject>

#include <algorithm>

namespace orvane {

namespace {

const QString kRunData = QStringLiteral("runData");
const QString kJava = QStringLiteral("java");

// The snapshot `id`, verified in full (sizes, then digests); nothing when it is gone from the store.
std::optional<ListedBackup> verifiedSnapshot(const BackupStore& store, const QString& id)
{
    if (!BackupStore::isSafeBackupID(id) || !entryExists(store.root() / pathFromText(id)))
        return std::nullopt;
    std::optional<ListedBackup> backup;
    try {
        BackupManifest wanted;
        wanted.id = id;
        backup = store.loadBackup(wanted);
    } catch (const OrvaneError&) {
        throw;
    } catch (const std::exception&) {
        throw OrvaneError::backupCorrupt(QStringLiteral("unreadable manifest for ") + id);
    }
    store.verifySnapshot(backup->manifest, backup->directory, BackupStore::SnapshotCheck::sizes);
    store.verifySnapshot(backup->manifest, backup->directory, BackupStore::SnapshotCheck::digests);
    return backup;
}

// The newest pre-overlay snapshot of the instance that verifies, as restores chose before the
// record. The listing leaves a damaged backup out; when nothing is left but damaged ones, the
// restore says what failed.
ListedBackup latestSnapshot(const BackupStore& store, const std::filesystem::path& instance)
{
    for (ListedBackup& backup : store.restorableBackups(instance, BackupKind::preOverlay)) {
        if (isIntactSnapshot(store, backup))
            return backup;
    }
    if (auto failure = store.restoreCandidateFailure(instance, BackupKind::preOverlay))
        throw *failure;
    throw OrvaneError::backupMissing();
}

// The file as `backup` holds it: its verified copy, or nothing where it did not exist then.
std::optional<QByteArray> originalBytes(FileOperations& files, const ListedBackup& backup,
                                        const std::filesystem::path& file)
{
    const BackupFile* copy = SnapshotFile::copyOf(backup.manifest, file);
    if (!copy)
        return std::nullopt;
    const QByteArray bytes =
        files.readRegularFile(backup.directory / pathFromText(copy->relativePath), technicFileByteLimit, false);
    if (!SnapshotFile::matchesCopy(bytes, *copy))
        throw OrvaneError::backupCorrupt(QStringLiteral("hash mismatch ") + copy->relativePath);
    return bytes;
}

// The file now, checked as Apply checks it before it edits it.
std::optional<QByteArray> currentBytes(FileOperations& files, const std::filesystem::path& file)
{
    if (!entryExists(file))
        return std::nullopt;
    QByteArray bytes = files.readRegularFile(file, technicFileByteLimit, false);
    if (file.filename() == kRunData.toStdString())
        TransactionalInstaller::runDataObject(bytes);
    else if (file.filename() == "settings.json")
        parseJsonObject(bytes, QStringLiteral("settings.json"));
    return bytes;
}

using Groups = std::vector<std::pair<QString, std::vector<OverlayKeyOrigin>>>;

// The keys put back from snapshot `id`, in the order first met.
std::vector<OverlayKeyOrigin>& groupOf(Groups& groups, const QString& id)
{
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == id; });
    if (group == groups.end())
        group = groups.insert(groups.end(), {id, {}});
    return group->second;
}

} // namespace

// One target file on its way through the restore.
struct OverlayRestore::FileWork {
    std::filesystem::path file;
    bool options = false;
    bool unrecorded = false; // a store without the record: its snapshot may hold Balanced's values
    std::optional<QByteArray> current;
    std::vector<OverlayKeyOrigin> effects;   // as recorded (or as Balanced writes now, unrecorded)
    std::vector<OverlayKeyOrigin> remaining; // in effect, and not put back
    std::filesystem::path recorded;          // the path the record knew the file by
};

OverlayRestore::OverlayRestore(const BackupStore& store, std::shared_ptr<FileOperations> files,
                               std::filesystem::path instance)
    : m_store(store), m_files(std::move(files)), m_instance(std::move(instance))
{
}

OverlayRestore::Decision OverlayRestore::decide(const std::optional<OverlayOriginals>& record,
                                                const std::vector<std::filesystem::path>& targets,
                                                const Overlay& balanced)
{
    Decision decision;
    decision.result.verification.algorithm = QStringLiteral("SHA-256");
    decision.record = record.value_or(OverlayOriginals{});
    for (const auto& file : targets) {
        const QString identity = OverlayTargets::identity(file);
        FileWork work{file, OverlayKeyValue::isOptions(file), !record, currentBytes(*m_files, file), {}, {}, {}};
        if (!record) {
            work.effects = unrecordedEffects(file, balanced);
        } else if (const OverlayOriginal* entry = OverlayRecordPlaces::find(*record, file, m_instance, m_store.root())) {
            work.recorded = pathFromText(entry->path);
            if (entry->path != identity) // recorded before the home moved: named where the file is now
                decision.record.entry(entry->path).path = identity;
            work.effects = entry->keys;
            // An earlier release's record kept no values: Balanced's are what it writes now.
            for (OverlayKeyOrigin& key : work.effects) {
                const BalancedOverlay::File* now = key.written ? nullptr : overlay(balanced).find(file);
                const BalancedOverlay::Key* value = now ? now->find(key.key) : nullptr;
                if (value)
                    key.written = value->value;
            }
        } else {
            continue;
        }
        restoreFile(work, decision);
        decision.record.entry(identity).keys = std::move(work.remaining);
    }
    return decision;
}

const BalancedOverlay& OverlayRestore::overlay(const Overlay& balanced)
{
    if (!m_overlay)
        m_overlay = balanced();
    return *m_overlay;
}

std::vector<OverlayKeyOrigin> OverlayRestore::unrecordedEffects(const std::filesystem::path& file,
                                                                const Overlay& balanced)
{
    if (!m_latest) {
        m_latest = latestSnapshot(m_store, m_instance);
        m_snapshots.emplace(m_latest->manifest.id, *m_latest);
    }
    const BalancedOverlay::File* now = overlay(balanced).find(file);
    if (!now)
        return {};
    std::vector<OverlayKeyOrigin> effects;
    for (const BalancedOverlay::Key& key : now->keys)
        effects.push_back({key.name, m_latest->manifest.id, key.value});
    if (file.filename() == kRunData.toStdString() && !now->find(kJava)) // Balanced fills in the pack's Java
        effects.push_back({kJava, m_latest->manifest.id, QJsonValue(TransactionalInstaller::packJava)});
    return effects;
}

const ListedBackup* OverlayRestore::snapshot(const QString& id)
{
    auto it = m_snapshots.find(id);
    if (it == m_snapshots.end()) {
        it = m_snapshots.emplace(id, verifiedSnapshot(m_store, id)).first;
        // The instance's own snapshot from before its home moved names the files where they are now.
        if (it->second) {
            if (auto own = backupOwnership::forInstance(it->second->manifest, m_instance, m_store.root()))
                it->second->manifest = std::move(*own);
        }
    }
    if (!it->second) // removed from the store since: a refusal says so rather than leaving keys silently
        throw OrvaneError::backupMissing();
    return &*it->second;
}

void OverlayRestore::restoreFile(FileWork& work, Decision& decision)
{
    const QString name = QString::fromStdString(work.file.filename().string());
    const auto unknown = [&](const OverlayKeyOrigin& key) {
        decision.unknown.append(name + QLatin1Char(' ') + key.key);
        decision.inEffect = true;
        work.remaining.push_back(key);
    };
    Groups groups; // by origin, in record order
    for (const OverlayKeyOrigin& key : work.effects) {
        if (!key.written || OverlayKeyValue::in(work.current, key.key, work.options) != key.written)
            continue; // changed since, by the player, the game or the launcher: theirs now
        if (key.backupId.isEmpty()) {
            unknown(key);
            continue;
        }
        groupOf(groups, key.backupId).push_back(key);
    }
    std::optional<QByteArray> working = work.current;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const QString id = groups[g].first;
        const std::vector<OverlayKeyOrigin> keys = groups[g].second;
        const ListedBackup* backup = snapshot(id);
        // Another instance's snapshot (the launcher's settings.json) knows the file as the record does.
        const std::filesystem::path& known =
            SnapshotFile::isKnown(backup->manifest, work.file) || work.recorded.empty() ? work.file : work.recorded;
        if (!SnapshotFile::isKnown(backup->manifest, known)) {
            std::for_each(keys.begin(), keys.end(), unknown);
            continue;
        }
        const std::optional<QByteArray> original = originalBytes(*m_files, *backup, known);
        if (decision.result.backupId.isEmpty()) {
            decision.result.backupId = id;
            decision.result.verification.backupKind = backup->manifest.kind;
        }
        if (original) {
            ++decision.result.verification.verifiedFileCount;
            decision.result.verification.verifiedByteCount += std::uint64_t(original->size());
        }
        QStringList restoring, unchanged;
        for (const OverlayKeyOrigin& key : keys) {
            const auto before = OverlayKeyValue::in(original, key.key, work.options);
            if (key.key == kJava && !work.options && before)
                continue; // Balanced fills in the pack's Java only where it was missing
            if (before != key.written) {
                restoring.append(key.key);
                continue;
            }
            // Without the record the snapshot may have been taken with Balanced in effect: an earlier
            // one holding another value is where the value from before is.
            const auto earlier = work.unrecorded ? UnrecordedOverlayOrigin::find(m_store, *m_files, m_instance, id,
                                                                                 work.file, key.key, *key.written)
                                                 : std::nullopt;
            if (earlier)
                groupOf(groups, *earlier).push_back(key);
            else
                unchanged.append(key.key); // Balanced wrote the value it had
        }
        const auto form = work.options ? OverlayKeyRestore::Form::options : OverlayKeyRestore::Form::json;
        if (restoring.isEmpty()) {
            // Nothing to put back, but a file reading as it did before Balanced gets its own bytes back.
            if (!unchanged.isEmpty() && original && working
                && OverlayKeyRestore::restore(form, original, working, unchanged, pathText(work.file)).bytes
                    == *original)
                working = original;
            continue;
        }
        decision.inEffect = true;
        const auto outcome = OverlayKeyRestore::restore(form, original, working, restoring, pathText(work.file));
        if (outcome.action == OverlayKeyRestore::Outcome::Action::remove)
            working.reset();
        else if (outcome.action == OverlayKeyRestore::Outcome::Action::write)
            working = outcome.bytes;
    }
    if (working == work.current)
        return;
    decision.changes.push_back({work.file, !working, working.value_or(QByteArray()), existingModeOr(work.file, 0644)});
    (working ? decision.result.restoredFiles : decision.result.deletedCreatedFiles).push_back(pathText(work.file));
}

QString OverlayRestore::message(const Decision& decision, const QString& restored)
{
    if (!decision.inEffect && decision.changes.empty())
        return QStringLiteral("Balanced is not in effect; nothing was changed.");
    QString text = decision.changes.empty() && !decision.unknown.isEmpty() ? QStringLiteral("Nothing was changed.")
                                                                             : restored;
    if (!decision.unknown.isEmpty())
        text += QStringLiteral(" These settings could not be put back because their values from before Balanced "
                               "are unknown: %1.")
                    .arg(decision.unknown.join(QStringLiteral(", ")));
    return text;
}

} // namespace orvane
