// The print system of Linux and other Unix desktops: CUPS, through libcups. Windows counterpart:
// print_queue_windows.cpp, which would hand the PDF to the spooler of the printer chosen in the
// dialog (a printer driver that takes PDF, or the engine's print there).
#include "viewer/print_queue.h"

#include <QFile>

#include <cups/cups.h>

#include <memory>

namespace handbook {

namespace {

struct Options
{
    int count = 0;
    cups_option_t *list = nullptr;
    Options() = default;
    ~Options() { cupsFreeOptions(count, list); }
    Q_DISABLE_COPY_MOVE(Options)
    void add(const QByteArray &name, const QByteArray &value)
    {
        count = cupsAddOption(name.constData(), value.constData(), count, &list);
    }
};

struct DestDeleter
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};

struct ConnectionDeleter
{
    void operator()(http_t *http) const { httpClose(http); }
};

// How long the scheduler may take to connect, and to answer each step of the job.
constexpr int kConnectMs = 10000;
constexpr double kAnswerSeconds = 30.0;

QString lastCupsMessage()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Why the scheduler refused, in the reader's words; the scheduler's own message follows.
QString refusal(const QString &printer)
{
    QString reason;
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        reason = QStringLiteral("очереди печати «%1» нет").arg(printer);
        break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        reason = QStringLiteral("очередь печати «%1» не принимает задания").arg(printer);
        break;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        reason = QStringLiteral("служба печати не отвечает");
        break;
    default:
        reason = QStringLiteral("служба печати не приняла задание");
        break;
    }
    const QString detail = lastCupsMessage();
    return detail.isEmpty() ? reason : reason + QStringLiteral(" (") + detail + u')';
}

PrintJobResult failed(const QString &error)
{
    PrintJobResult result;
    result.outcome = PrintJobResult::Outcome::Failed;
    result.error = error;
    return result;
}

} // namespace

PrintJobResult sendToPrintQueue(const PrintJob &job)
{
    // A connection of its own, so that a scheduler that does not answer is told apart from a
    // queue it does not have, and no step waits for ever.
    const std::unique_ptr<http_t, ConnectionDeleter> connection(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
    if (!connection)
        return failed(QStringLiteral("служба печати не отвечает"));
    http_t *http = connection.get();
    httpSetTimeout(http, kAnswerSeconds, nullptr, nullptr);

    const QByteArray name = job.printer.section(u'/', 0, 0).toUtf8();
    const QByteArray instance = job.printer.section(u'/', 1).toUtf8();
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(http,
        name.isEmpty() ? nullptr : name.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest)
        return failed(refusal(job.printer));
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "false") == 0)
        return failed(QStringLiteral("очередь печати «%1» не принимает задания").arg(job.printer));

    // The instance's own settings first; what the reader chose in the dialog goes over them.
    Options options;
    for (int i = 0; i < dest->num_options; ++i) {
        const QByteArray option = dest->options[i].name;
        if (!option.startsWith("printer-") && option != "device-uri" && option != "marker-change-time")
            options.add(option, dest->options[i].value);
    }
    for (const QString &option : job.options())
        options.add(option.section(u'=', 0, 0).toUtf8(), option.section(u'=', 1).toUtf8());

    QFile file(job.pdfFile);
    if (!job.pdfFile.isEmpty() && !file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("документ для печати не читается: %1").arg(file.errorString()));

    const QByteArray title = job.title.toUtf8();
    const int jobId = cupsCreateJob(http, dest->name, title.constData(), options.count, options.list);
    if (jobId <= 0)
        return failed(refusal(job.printer));
    if (cupsStartDocument(http, dest->name, jobId, title.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        const PrintJobResult result = failed(refusal(job.printer));
        cupsCancelJob2(http, dest->name, jobId, 0);
        return result;
    }
    // The document in pieces, from memory or from its file.
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray piece;
    for (qsizetype at = 0;; at += piece.size()) {
        piece = job.pdfFile.isEmpty() ? job.pdf.mid(at, kChunk) : file.read(kChunk);
        if (piece.isEmpty())
            break;
        if (cupsWriteRequestData(http, piece.constData(), static_cast<size_t>(piece.size()))
            != HTTP_STATUS_CONTINUE) {
            const PrintJobResult result = failed(refusal(job.printer));
            cupsFinishDocument(http, dest->name);
            cupsCancelJob2(http, dest->name, jobId, 0);
            return result;
        }
    }
    if (cupsFinishDocument(http, dest->name) > IPP_STATUS_OK_CONFLICTING)
        return failed(refusal(job.printer));

    PrintJobResult result;
    result.jobId = jobId;
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    result.outcome
        = state && qstrcmp(state, "5") == 0 ? PrintJobResult::Outcome::Held : PrintJobResult::Outcome::Queued;
    return result;
}

} // namespace handbook
