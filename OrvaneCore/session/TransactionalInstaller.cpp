/*
 * Turns a Balanced plan into complete file contents and writes them. apply authorizes the plan's
 * components and gets every write from prepare. It then hands the writes to the caller's callback,
 * creates each parent folder and writes each file atomically in the order prepare returned.
 * prepare reads the current options.txt, bin/runData and, when present, settings.json through the
 * shared FileOperations, merges the plan's values into each and records the keys it set. Any read
 * or parse error is therefore thrown before anything is written. JSON files are encoded without a
 * final line end.
 */
#include "session/TransactionalInstaller.h"

#include "json/JsonWriter.h"
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "session/EntryExists.h"
#include "technic/OptionsFile.h"
#include "technic/TechnicFileReading.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>

namespace orvane {

namespace {

// The launcher's own files carry no final line end; encodeJson's document form ends in one.
QByteArray technicJson(const QJsonObject& object)
{
    QByteArray bytes = encodeJson(object);
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

} // namespace

const QString TransactionalInstaller::packJava = QStringLiteral("1.8");

TransactionalInstaller::TransactionalInstaller(std::shared_ptr<FileOperations> fileOperations)
    : m_files(std::move(fileOperations))
{
}

void TransactionalInstaller::apply(const OverlayPlan& plan, const InstallInspection& inspection,
                                   const ContentPolicyEngine& policy,
                                   const std::function<void(const std::vector<PendingWrite>&)>& beforeWriting) const
{
    // Checked first, so a denied component throws before any file is read or written.
    policy.authorize(plan.requiredComponents);
    // The Balanced overlay adds configuration only: no component files.
    ContentPolicyEngine::refuseNonOverlayPaths({});

    // Every content is built here, so an error preparing the last file still throws before the
    // first write.
    const std::vector<PendingWrite> writes = prepare(plan, inspection);
    // An empty callback is skipped; one that throws ends apply with no file touched.
    if (beforeWriting)
        beforeWriting(writes);
    for (const auto& write : writes) {
        // The folder is made first so that a new bin/runData in an instance without bin/ can still
        // be written.
        m_files->createDirectories(write.file.parent_path());
        m_files->writeAtomically(write.file, write.bytes, write.mode);
    }
}

std::vector<TransactionalInstaller::PendingWrite> TransactionalInstaller::prepare(
    const OverlayPlan& plan, const InstallInspection& inspection) const
{
    // Without an instance root there is nothing to edit, and this throws before any file is read.
    if (!inspection.instanceRoot)
        throw OrvaneError::tekkitMissing();
    std::vector<PendingWrite> writes;
    // options.txt and bin/runData are always prepared, even when absent, so the result holds two
    // writes, or three with settings.json.
    writes.push_back(prepareOptions(plan, *inspection.instanceRoot));
    writes.push_back(prepareRunData(plan, *inspection.instanceRoot));
    if (inspection.technicRoot) {
        const auto settings = *inspection.technicRoot / "settings.json";
        // settings.json is edited but never created: without one, only the two instance files are
        // written.
        if (entryExists(settings))
            writes.push_back(prepareSettings(plan, settings));
    }
    return writes;
}

TransactionalInstaller::PendingWrite TransactionalInstaller::prepareOptions(
    const OverlayPlan& plan, const std::filesystem::path& instanceRoot) const
{
    const auto file = instanceRoot / "options.txt";
    OptionsFile options;
    if (entryExists(file)) {
        // Reads at most technicFileByteLimit bytes; strictUtf8 yields nothing for bytes that are
        // not UTF-8, and that throws so the file is not rewritten.
        const auto text = strictUtf8(m_files->readRegularFile(file, technicFileByteLimit, false));
        if (!text)
            throw OrvaneError::io(QStringLiteral("%1 is not UTF-8 text.").arg(pathText(file)));
        options = OptionsFile(*text);
    }
    // Ascending key order, for an existing file and a new one alike.
    QMap<QString, QString> values;
    // The map sorts the keys, and a key repeated in the plan keeps its last value; a plan listing
    // renderDistance then fov reports keys [fov, renderDistance].
    for (const auto& [key, value] : plan.options)
        values.insert(key, value);
    options = options.applying(values);
    // The reported keys are all the plan's keys, whether or not a value differs from what the file
    // held.
    return {file, options.text().toUtf8(), existingModeOr(file, 0644), values.keys()};
}

TransactionalInstaller::PendingWrite TransactionalInstaller::prepareRunData(
    const OverlayPlan& plan, const std::filesystem::path& instanceRoot) const
{
    const auto file = instanceRoot / "bin" / "runData";
    QJsonObject runData;
    if (entryExists(file))
        runData = runDataObject(m_files->readRegularFile(file, technicFileByteLimit, false));
    // Stored as a decimal string: 4096 becomes "4096".
    runData.insert(QStringLiteral("memory"), QString::number(plan.memoryMegabytes));
    QStringList keys{QStringLiteral("memory")};
    // An existing java member is left as it is and not reported as a key; only a runData without
    // one gets packJava and lists "java".
    if (!runData.contains(QStringLiteral("java"))) {
        runData.insert(QStringLiteral("java"), packJava);
        keys.append(QStringLiteral("java"));
    }
    return {file, technicJson(runData), existingModeOr(file, 0644), keys};
}

QJsonObject TransactionalInstaller::runDataObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error is refused before the object is looked at, so a file that is not JSON is never
    // replaced.
    if (error.error != QJsonParseError::NoError)
        throw OrvaneError::overlayRefused(QStringLiteral("bin/runData is invalid JSON. Orvane will not overwrite it."));
    if (!document.isObject())
        throw OrvaneError::overlayRefused(
            QStringLiteral("bin/runData is not a JSON object. Orvane will not overwrite it."));
    return document.object();
}

TransactionalInstaller::PendingWrite TransactionalInstaller::prepareSettings(
    const OverlayPlan& plan, const std::filesystem::path& settings) const
{
    QJsonObject object = parseJsonObject(m_files->readRegularFile(settings, technicFileByteLimit, false),
                                         QStringLiteral("settings.json"));
    // Stored as an integer id here, unlike runData's string.
    object.insert(QStringLiteral("memory"), qint64(plan.memorySettingsId));
    QStringList keys{QStringLiteral("memory")};
    // Touched only when the plan asks either way, and disabling wins: with both flags set, enable
    // && !disable is false; with neither set the member is left alone and not reported.
    if (plan.disableMojangJava || plan.enableMojangJava) {
        object.insert(QStringLiteral("useMojangJava"), plan.enableMojangJava && !plan.disableMojangJava);
        keys.append(QStringLiteral("useMojangJava"));
    }
    return {settings, technicJson(object), existingModeOr(settings, 0644), keys};
}

} // namespace orvane
