/*
 * Builds and shows the warning a second start gives when the running Orvane took its request but
 * stays silent. text and advice name the process id from SingleInstance::silentProcess when it is
 * known. show runs a modal box that closes itself if answeredLate arrives while the box is open.
 */
#include "app/UnansweredInstanceNotice.h"

#include "app/SingleInstance.h"

#include <QMessageBox>

namespace orvane {

namespace {

QString processName(std::optional<qint64> process)
{
    // With id 4711 this gives "process 4711", which advice puts after "kill"; without an id it
    // falls back to the generic phrase.
    return process ? QStringLiteral("process %1").arg(*process) : QStringLiteral("the running Orvane");
}

} // namespace

QString UnansweredInstanceNotice::text(std::optional<qint64> process)
{
    if (process)
        return QStringLiteral("Orvane is already running as process %1 but does not answer.").arg(*process);
    return QStringLiteral("Orvane is already running but does not answer.");
}

QString UnansweredInstanceNotice::advice(std::optional<qint64> process)
{
    return QStringLiteral("It may be paused or stuck. Wait a moment, then start Orvane again. If it still does not "
                          "answer, kill %1 (for example in your system monitor) and start Orvane again.")
        .arg(processName(process));
}

int UnansweredInstanceNotice::show(SingleInstance& instance)
{
    const std::optional<qint64> process = instance.silentProcess();
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    // Plain text, so nothing in the two sentences is read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QStringLiteral("Orvane"));
    box.setText(text(process));
    box.setInformativeText(advice(process));
    box.setStandardButtons(QMessageBox::Ok);
    bool answered = false;
    // The lambda captures locals by reference, which holds because the connection's context is
    // box: destroying box when show returns removes the connection.
    QObject::connect(&instance, &SingleInstance::answeredLate, &box, [&box, &answered] {
        answered = true;
        box.done(QMessageBox::Ok);
    });
    // Logged before exec, since exec blocks until the box closes.
    qCWarning(lcSingleInstance).noquote() << QStringLiteral("told the player: %1 %2").arg(box.text(), box.informativeText());
    box.exec();
    if (answered)
        qCInfo(lcSingleInstance) << "the running Orvane answered after all";
    return answered ? 0 : 1;
}

} // namespace orvane
