#include "imagelist/ImageListManager.h"

#include "engine/UserPrompts.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ImageProbe.h"
#include "imagelist/ImageSortKeys.h"
#include "imaging/io/CodecRegistry.h"
#include "util/FolderScan.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// Lets the user interface breathe (repaints, the Cancel button) no more often than every
// interval: ten thousand calls would cost more than the work they interrupt.
class Breather {
public:
    Breather(UserPrompts &prompts, int intervalMs)
        : prompts_(prompts), intervalMs_(intervalMs)
    {
        timer_.start();
    }

    // Advances the progress by `steps` (held back until the next breath) and tells whether the
    // user cancelled.
    bool cancelled(int steps = 0)
    {
        pendingSteps_ += steps;
        if (timer_.elapsed() >= intervalMs_)
            breathe();
        return prompts_.isCancel();
    }

    void breathe()
    {
        if (pendingSteps_ > 0)
            prompts_.stepProgress(pendingSteps_);
        pendingSteps_ = 0;
        prompts_.processEvents();
        timer_.restart();
    }

private:
    UserPrompts &prompts_;
    int intervalMs_;
    int pendingSteps_ = 0;
    QElapsedTimer timer_;
};

} // namespace

ImageListManager::ImageListManager(UserPrompts &prompts)
    : prompts_(prompts)
{
}

void ImageListManager::setBreathInterval(int milliseconds)
{
    breathIntervalMs_ = std::max(0, milliseconds);
}

void ImageListManager::AddImages(const TAddImageInfo &Info, ImageListModel *Iem)
{
    if (!Iem)
        return;
    prompts_.showProgress(int(Info.ImageFiles.size()), ProgressKind::Analysing);
    prompts_.processEvents();
    QStringList candidates = Info.ImageFiles;
    if (Info.Mode == mdAddFolder) {
        candidates = ScanFolder(Info.Dir, Info.Recursive);
        prompts_.setProgressMaximum(int(candidates.size()));
    }
    // Cancel while analysing adds nothing, whichever way the candidates came.
    if (candidates.isEmpty() || prompts_.isCancel()) {
        prompts_.closeProgress();
        return;
    }

    prompts_.showProgress(int(candidates.size()), ProgressKind::Loading);
    QStringList existing, invalid, accepted;
    QSet<QString> acceptedNow; // a file given twice in one call is listed once
    acceptedNow.reserve(candidates.size());
    accepted.reserve(candidates.size());
    // What was accepted before an error or Cancel stays, and the rejected files are still shown.
    auto finish = [&] {
        Iem->append(accepted);
        prompts_.closeProgress();
        if (!existing.isEmpty() || !invalid.isEmpty())
            prompts_.showRejectedImages(existing, invalid);
    };
    try {
        Breather breather(prompts_, breathIntervalMs_);
        breather.breathe();
        for (const QString &candidate : std::as_const(candidates)) {
            // A file listed already costs no step and no Cancel test, as it costs no work.
            if (Iem->contains(candidate) || acceptedNow.contains(candidate)) {
                existing << candidate;
                continue;
            }
            if (ProbeImageFile(candidate)) {
                accepted << candidate;
                acceptedNow.insert(candidate);
            } else {
                invalid << candidate;
            }
            if (breather.cancelled(1))
                break;
        }
        breather.breathe();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

bool ImageListManager::ImageExists(const QString &FileName, const ImageListModel *Iem) const
{
    return Iem && Iem->contains(FileName);
}

void ImageListManager::RemoveImages(TRemoveImagesMode Mode, ImageListModel *Iem, const QItemSelectionModel *selection)
{
    if (!Iem)
        return;
    if (Mode == mdRemoveAll) {
        Iem->clear();
        return;
    }
    if (!selection || selection->model() != Iem)
        return;
    QList<int> rows;
    for (const QModelIndex &index : selection->selectedIndexes())
        rows << index.row();
    Iem->removeRows(rows);
}

void ImageListManager::SortImages(TSortMode SortMode, TSortType SortType, ImageListModel *Iem)
{
    if (!Iem || Iem->count() < 2)
        return;
    const std::vector<ImageSortKey> keys = ImageSortKeys(Iem->fileNames(), SortMode);
    const bool ascend = SortType == stAscend;
    QList<int> order(Iem->count());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so entries whose keys tie keep their order in either direction.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareSortKeys(keys[std::size_t(a)], keys[std::size_t(b)], ascend) < 0;
    });
    Iem->reorder(order);
}

void ImageListManager::MoveImage(qint32 SrcIdx, qint32 DesIdx, ImageListModel *Iem)
{
    if (!Iem || SrcIdx < 0 || SrcIdx >= Iem->count() || DesIdx < 0 || SrcIdx == DesIdx)
        return;
    Iem->move(SrcIdx, std::min(DesIdx, Iem->count() - 1));
}

QStringList ImageListManager::ScanFolder(const QString &Dir, bool Recursive)
{
    if (prompts_.isCancel() || Dir.isEmpty())
        return {};
    Breather breather(prompts_, breathIntervalMs_);
    FolderScan scan(IsSupportedImageFile, [&breather] { return breather.cancelled(); });
    QStringList found;
    // Cancel during the scan yields nothing at all: a part of a folder is no choice the user made.
    if (!scan.scan(Dir, Recursive, found) || breather.cancelled())
        return {};
    return found;
}
