#pragma once
// The offline job: one job for a list of WAV files, each named from its tags (or, failing
// that, its file name) with the recorder's templates and encoded with the recorder's encoder
// settings. The job runs as one hidden /bin/sh process at below-normal priority that nobody
// waits for; its results are read back when it ends.
#include "offline-encoder/encoder_settings.h"
#include "platform/process/process.h"
#include "recorder/encoding/destination.h"
#include "recorder/encoding/song_template.h"

#include <QFile>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace dov {

// The offline FillTemplate: the song placeholders from tags, without %Source%.
QString FillTemplate(const QString &templ, const encoding::SongFields &tags);

// One file of a started job.
struct JobSong {
    QString entry;    // the WAV as listed
    QString name;     // its base name, for the log
    QString tempBase; // the WAV without extension
    QString destBase;
    QString output;
};

struct StartedJob {
    proc::JobId job = 0;
    QString jobFile;
    QString resultsFile;
    QString logWord;
    QList<JobSong> songs;
};

class OfflineEncoder {
public:
    OfflineEncoder(EncoderSettings &settings, QString programFolder, QString productName);
    ~OfflineEncoder();

    QStringList FileList;
    encoding::SongFields CurrentTags;

    // Builds, writes and starts the job for FileList, then empties the list. A job that cannot
    // be built, written or started shows message 908 and keeps the list. False in that case.
    bool EncodeFiles();

    // A job this program started still runs.
    bool Busy() const;
    // Deletes the job files this run wrote that are still there (a running job then stops
    // after the song it is encoding).
    void DeleteOwnFiles();
    // Before DeleteOwnFiles while a job runs: the daily log and encode.log name each WAV that
    // the job will no longer reach (the one being encoded still is).
    void LogSongsLeft();
    const QList<StartedJob> &Jobs() const { return jobs_; }

    // Shows a message of the language file with the critical icon.
    std::function<void(int message, const QVariantList &params)> showError;
    // Called when a job has ended, after its results were logged.
    std::function<void(const StartedJob &, const proc::JobStatus &)> jobEnded;

private:
    bool Fail(int code, const QString &text);
    void Finished(const StartedJob &job, const proc::JobStatus &st);

    EncoderSettings &settings_;
    QString programFolder_;
    QString productName_;
    encoding::NamePlan destinations_; // names given in this program run
    QList<StartedJob> jobs_;
    // Results of running jobs whose files were deleted, still read through an open handle; and
    // the WAVs already logged as left.
    QMap<proc::JobId, std::shared_ptr<QFile>> openResults_;
    QSet<QString> loggedLeft_;
    QObject alive_; // context of the job callbacks
};

} // namespace dov
