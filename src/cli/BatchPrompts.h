#pragma once

#include "engine/UserPrompts.h"

#include <atomic>

// The user, as a command line stands in for one: every message is a line on standard error, the
// questions are answered by the options, and the progress is a bar on standard error when that
// is a terminal. Ctrl+C is the Cancel button.
class BatchPrompts : public UserPrompts {
public:
    BatchPrompts(TConflictAnswer onConflict, bool cancelOnLargeOutput, bool quiet);

    MessageButton showMessage(MessageId id, const QString &text, const QString &caption, MessageIcon icon,
                              MessageButtons buttons) override;
    // --on-conflict settles clashes with files that were there before the job; two outputs of the
    // job that want one name are always told apart by renaming, so the job never loses one.
    ConflictChoice askNameConflict(NameConflict kind, const QString &tip, const QString &fileName,
                                   bool showApplyToAll) override;
    void showProgress(int count, ProgressKind kind) override;
    void setProgressMaximum(int count) override;
    void stepProgress(int increment) override;
    bool isCancel() override;
    void closeProgress() override;
    void processEvents() override {}
    void showRejectedImages(const QStringList &existFiles, const QStringList &invalidFiles) override;
    void reportFailure(const QString &file, const QString &reason) override;
    void reportSalvage(const QString &file, const QString &warning) override;

    // True when the job was stopped by Ctrl+C or by an answer of the options.
    bool cancelled() { return cancelled_ || isCancel(); }
    // Sources or outputs reported as failed: error messages and failures without a message.
    int failures() const { return failures_; }

    // Makes Ctrl+C request a cancel instead of killing the program mid-write.
    static void installInterruptHandler();

private:
    void drawBar() const;

    TConflictAnswer onConflict_;
    bool cancelOnLargeOutput_;
    bool quiet_;
    bool bar_ = false;
    int count_ = 0;
    int done_ = 0;
    int failures_ = 0;
    bool cancelled_ = false;
};
