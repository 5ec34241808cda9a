#include "records/SupportBundleWriter.h"

#include "json/DecodingError.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"
#include "model/OrvaneError.h"
#include "platform/PathText.h"
#include "redaction/DiagnosticRedaction.h"


namespace orvane {

namespace {

OrvaneError invalidBundle()
{
    return OrvaneError::io(QStringLiteral("Orvane refused to write an invalid diagnostic bundle after redaction."));
}

} // namespace

SupportBundleWriter::SupportBundleWriter(std::filesystem::path directory, Redaction redaction,
                                         std::shared_ptr<FileOperations> fileOperations)
    : m_directory(standardised(directory))
    , m_redaction(std::move(redaction))
    , m_files(std::move(fileOperations))
{
}

QString SupportBundleWriter::fileName(const QDateTime& createdAt)
{
    // Integer division cuts toward zero, as the name requires.
    return QStringLiteral("orvane-diagnostic-%1.json").arg(createdAt.toMSecsSinceEpoch() / 1000);
}

std::filesystem::path SupportBundleWriter::write(const DiagnosticSummary& summary) const
{
    m_files->createDirectories(m_directory);
    const std::filesystem::path file = m_directory / pathFromText(fileName(summary.createdAt));

    DiagnosticSummary copy = summary;
    copy.redactedLog = m_redaction(copy.redactedLog);
    copy.preview = m_redaction(copy.preview);

    // Each value is redacted before the JSON is written: no learned word reaches a key or the
    // structure, and an escape the encoder writes cannot hide a name from the redactor.
    const QByteArray bytes = encodeJson(redactJsonValues(toJson(copy), m_redaction).toObject());
    try {
        fromJson<DiagnosticSummary>(JsonReader::parse(bytes, QStringLiteral("DiagnosticSummary")).object());
    } catch (const DecodingError&) {
        throw invalidBundle();
    }

    m_files->writeAtomically(file, bytes);
    return file;
}

} // namespace orvane
