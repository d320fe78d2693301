// A CUPS scheduler of the test's own: its configuration, spool and logs in a
// temporary folder, reached through a socket there and nowhere else, with one
// PDF queue whose jobs go through CUPS' own filters into a file.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <unistd.h>

namespace velmorath::test {

// One job as the scheduler tells of it.
struct CupsJob {
    int id = 0;
    QString state; // IPP's keyword: pending, processing, completed, aborted...
    int pages = 0; // pages the queue's filters counted
    QString title;
};

class PrivateCups {
public:
    static inline const QString Queue = QStringLiteral("PDF_de_teste");

    ~PrivateCups() { stop(); }

    // Starts the scheduler and points this process (and the tools it runs)
    // at it. Returns why it could not, or an empty text.
    QString start()
    {
        if (::geteuid() != 0)
            return QStringLiteral("the scheduler needs root to run its filters as another user");
        for (const char *tool : {"cupsd", "lpadmin", "lpinfo", "lpstat", "cupsdisable",
                                 "cupsenable", "cupsaccept", "cupsreject", "ipptool"}) {
            if (find(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        }
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            return QStringLiteral("no temporary folder");
        // Filters run as the scheduler's own unprivileged user and must reach
        // the spool inside.
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther);
        for (const char *sub : {"spool/tmp", "cache", "state", "log", "out"})
            QDir(dir_->path()).mkpath(QString::fromLatin1(sub));
        writeConfiguration();
        qputenv("CUPS_SERVER", QFile::encodeName(socket()));
        // Only the scheduler's default counts.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        return launch();
    }

    void stop()
    {
        if (!daemon_)
            return;
        daemon_->terminate();
        if (!daemon_->waitForFinished(10000))
            daemon_->kill();
        daemon_->waitForFinished(5000);
        daemon_.reset();
    }

    // Starts the scheduler again after a stop, on the same configuration.
    QString restart()
    {
        stop();
        return launch();
    }

    bool running() const { return daemon_ && daemon_->state() == QProcess::Running; }

    QString socket() const { return path(QStringLiteral("cups.sock")); }
    QString output() const { return path(QStringLiteral("out/printed.pdf")); }
    QString path(const QString &name) const { return dir_->filePath(name); }

    // Runs one of CUPS' tools; true when it ended well. Its output, both
    // streams, goes to *output.
    bool run(const QString &tool, const QStringList &arguments, QString *output = nullptr) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(find(tool), arguments);
        const bool ended = process.waitForFinished(30000);
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // The PDF queue, enabled, accepting jobs and the default; its earlier
    // output removed.
    bool resetQueue()
    {
        QFile::remove(output());
        if (model_.isEmpty() && !findModel())
            return false;
        const QString device = QUrl::fromLocalFile(output()).toString();
        return run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), Queue, QStringLiteral("-E"), QStringLiteral("-v"), device,
                    QStringLiteral("-m"), model_}) &&
               run(QStringLiteral("cupsenable"), {Queue}) &&
               run(QStringLiteral("cupsaccept"), {Queue}) &&
               run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), Queue});
    }

    // Every job the scheduler has had, of every queue, oldest first.
    QList<CupsJob> jobs() const
    {
        QString csv;
        const QString uri =
            QStringLiteral("ipp://%1/").arg(QString::fromLatin1(QUrl::toPercentEncoding(socket())));
        if (!run(QStringLiteral("ipptool"), {QStringLiteral("-c"), uri, path("jobs.test")}, &csv))
            return {};
        QList<CupsJob> found;
        const QStringList rows = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &row : rows.mid(1)) {
            // The title comes last: it may hold commas.
            const QStringList cells = row.split(QLatin1Char(','));
            if (cells.size() < 4)
                continue;
            found.append({cells[0].toInt(), cells[1], cells[2].toInt(),
                          cells.mid(3).join(QLatin1Char(','))});
        }
        return found;
    }

    int lastJobId() const
    {
        const QList<CupsJob> all = jobs();
        return all.isEmpty() ? 0 : all.last().id;
    }

    // The first job after the one numbered after, once its state is one of
    // states; an empty job when none came within the time.
    CupsJob waitForJob(int after, const QStringList &states, int timeoutMs = 30000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (const CupsJob &job : jobs()) {
                if (job.id > after && states.contains(job.state))
                    return job;
            }
            if (deadline.hasExpired())
                return {};
            QTest::qWait(50);
        }
    }

    // Jobs handed to the scheduler, whether it took them or not, from its
    // access log.
    int submissions() const
    {
        QFile file(path(QStringLiteral("log/access_log")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            count += line.contains(" Create-Job ") || line.contains(" Print-Job ");
        return count;
    }

    QString accessLog() const
    {
        QFile file(path(QStringLiteral("log/access_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The scheduler's own account, for failure messages.
    QString log() const
    {
        QFile file(path(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(3000))
                                              : QString();
    }

private:
    static QString find(const QString &tool)
    {
        const QString onPath = QStandardPaths::findExecutable(tool);
        if (!onPath.isEmpty())
            return onPath;
        // Administration tools live in sbin, which not every PATH holds.
        return QStandardPaths::findExecutable(
            tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }

    void write(const QString &name, const QString &text) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    void writeConfiguration() const
    {
        // Anyone on the socket may do anything: the folder is the test's own.
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\n"
                             "Printcap %2\n"
                             "LogLevel debug\n"
                             "Browsing No\n"
                             "WebInterface No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n"
                             "  JobPrivateAccess all\n  JobPrivateValues none\n"
                             "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                             "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                             "</Policy>\n")
                  .arg(socket(), path(QStringLiteral("printcap"))));
        // The file device lets a queue write to a file of its own.
        write(QStringLiteral("cups-files.conf"), QStringLiteral("FileDevice Yes\n"
                                                                "ServerRoot %1\n"
                                                                "RequestRoot %1/spool\n"
                                                                "TempDir %1/spool/tmp\n"
                                                                "CacheDir %1/cache\n"
                                                                "StateDir %1/state\n"
                                                                "ErrorLog %1/log/error_log\n"
                                                                "AccessLog %1/log/access_log\n"
                                                                "PageLog %1/log/page_log\n")
                                                     .arg(dir_->path()));
        write(QStringLiteral("jobs.test"),
              QStringLiteral("{\n"
                             "  OPERATION Get-Jobs\n"
                             "  GROUP operation-attributes-tag\n"
                             "  ATTR charset attributes-charset utf-8\n"
                             "  ATTR naturalLanguage attributes-natural-language en\n"
                             "  ATTR uri printer-uri $uri\n"
                             "  ATTR keyword which-jobs all\n"
                             "  ATTR keyword requested-attributes "
                             "job-id,job-state,job-impressions-completed,job-name\n"
                             "  DISPLAY job-id\n  DISPLAY job-state\n"
                             "  DISPLAY job-impressions-completed\n  DISPLAY job-name\n"
                             "}\n"));
    }

    QString launch()
    {
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::MergedChannels);
        daemon_->start(find(QStringLiteral("cupsd")),
                       {QStringLiteral("-f"), QStringLiteral("-c"), path("cupsd.conf"),
                        QStringLiteral("-s"), path("cups-files.conf")});
        if (!daemon_->waitForStarted(10000))
            return QStringLiteral("cupsd did not start: %1").arg(daemon_->errorString());
        const QDeadlineTimer deadline(15000);
        QString said;
        while (!run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &said) ||
               !said.contains(QLatin1String("scheduler is running"))) {
            if (daemon_->state() != QProcess::Running || deadline.hasExpired())
                return QStringLiteral("cupsd did not come up: %1 %2")
                    .arg(QString::fromUtf8(daemon_->readAll()), log());
            QTest::qWait(50);
        }
        return QString();
    }

    // The generic PDF printer of CUPS' filters, by the name the scheduler
    // lists it under.
    bool findModel()
    {
        QString models;
        if (!run(QStringLiteral("lpinfo"), {QStringLiteral("-m")}, &models))
            return false;
        for (const QString &line : models.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1String(" Generic PDF Printer")))
                model_ = line.section(QLatin1Char(' '), 0, 0);
        }
        return !model_.isEmpty();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> daemon_;
    QString model_;
};

} // namespace velmorath::test
