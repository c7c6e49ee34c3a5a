#include "app/DialogShowcase.h"

#include "engine/ui/SkinApplier.h"
#include "engine/ui/TconvertCompletedDlg.h"
#include "engine/ui/TprocessDlg.h"
#include "imagelist/ui/TselectFolderDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

struct Showcase {
    const char *name;
    const char *button;
};

constexpr Showcase kShowcases[] = {
    {"message", QT_TRANSLATE_NOOP("DialogShowcase", "Message...")},
    {"same-name", QT_TRANSLATE_NOOP("DialogShowcase", "Same name...")},
    {"progress", QT_TRANSLATE_NOOP("DialogShowcase", "Progress...")},
    {"completed", QT_TRANSLATE_NOOP("DialogShowcase", "Conversion completed...")},
    {"select-folder", QT_TRANSLATE_NOOP("DialogShowcase", "Select a folder...")},
    {"rejected", QT_TRANSLATE_NOOP("DialogShowcase", "Rejected images...")},
};

} // namespace

QStringList ShowcaseDialogs()
{
    QStringList names;
    for (const Showcase &showcase : kShowcases)
        names << QString::fromLatin1(showcase.name);
    return names;
}

DialogShowcase::DialogShowcase(const QString &skinName, QWidget *parent) : QWidget(parent), prompts_(this)
{
    setWindowTitle(QApplication::applicationDisplayName());
    prompts_.setSkinName(skinName);
    auto *layout = new QVBoxLayout(this);
    for (const Showcase &showcase : kShowcases) {
        auto *button = new QPushButton(tr(showcase.button), this);
        button->setAccessibleName(button->text());
        connect(button, &QPushButton::clicked, this, [this, name = QString::fromLatin1(showcase.name)] { run(name); });
        layout->addWidget(button);
    }
    answer_ = new QLabel(this);
    answer_->setAccessibleName(tr("Answer"));
    layout->addWidget(answer_);
    ApplySkinFile(*this, skinName);
}

std::optional<QString> DialogShowcase::run(const QString &dialog)
{
    QString answer;
    const QString home = QDir::homePath();
    if (dialog == u"message") {
        const MessageButton pressed = prompts_.showMessage(
            MessageId::OutputTooLarge,
            QStringLiteral("Some output image(s) size exceeded 9999 x 9999 pixel,which may casue conversion "
                           "failure.\rClick OK to continue or cancel the conversion."),
            QApplication::applicationDisplayName(), MessageIcon::Warning, MessageButton::OK | MessageButton::Cancel);
        answer = QString::number(int(pressed));
    } else if (dialog == u"same-name") {
        const ConflictChoice choice = prompts_.askNameConflict(
            NameConflict::FileExists, QStringLiteral("The file already exists"),
            home + QStringLiteral("/Pictures/Holidays 2026/A very long folder name for the summer/IMG_20260714_181512.jpg"),
            true);
        answer = QString::number(int(choice.answer)) + (choice.applyToAll ? QStringLiteral(" all") : QString());
    } else if (dialog == u"progress") {
        answer = showProgress();
    } else if (dialog == u"completed") {
        TconvertCompletedDlg completed(this);
        completed.Initialize(prompts_.skinName(), QStringLiteral("3/4 image(s) are converted."));
        answer = completed.exec() == QDialog::Accepted ? QStringLiteral("yes") : QStringLiteral("no");
    } else if (dialog == u"select-folder") {
        QString path = home;
        bool recursive = false;
        const bool chosen = SelectFolder(path, recursive, prompts_.skinName(), 13, tr("Select a folder"), this);
        answer = chosen ? path + (recursive ? QStringLiteral(" recursive") : QString()) : QStringLiteral("cancel");
    } else if (dialog == u"rejected") {
        prompts_.showRejectedImages({home + QStringLiteral("/Pictures/beach.jpg"), home + QStringLiteral("/Pictures/dunes.jpg")},
                                    {home + QStringLiteral("/Pictures/notes.txt.jpg")});
        answer = QStringLiteral("ok");
    } else {
        return std::nullopt;
    }
    answer_->setText(answer);
    return answer;
}

QString DialogShowcase::showProgress()
{
    // A pretend job of 40 steps of 100 ms, breathing every 10 ms as the engine does.
    constexpr int kSteps = 40;
    prompts_.showProgress(kSteps, ProgressKind::Converting);
    int done = 0;
    for (; done < kSteps && !prompts_.isCancel(); ++done) {
        QElapsedTimer step;
        step.start();
        while (step.elapsed() < 100 && !prompts_.isCancel()) {
            prompts_.processEvents();
            QThread::msleep(10);
        }
        prompts_.stepProgress(1);
    }
    const bool cancelled = prompts_.isCancel();
    prompts_.closeProgress();
    return cancelled ? QStringLiteral("cancelled after %1").arg(done) : QStringLiteral("done");
}
