#pragma once

#include <QString>

// How an image load or save ended. The engine tells the user about CannotOpen and CannotCreate
// with its own messages; the other failures carry a reason for logs and the batch front end.
enum class IOStatus {
    Ok,
    CannotOpen,   // the source cannot be read: missing, unreadable, unknown format, or over budget
    CannotCreate, // the output file cannot be created in its folder
    Aborted,      // the progress callback asked to stop
    Failed,       // anything else: corrupt data, a codec error, a full disk
};

struct [[nodiscard]] IOResult {
    IOStatus status = IOStatus::Ok;
    QString message; // why it failed, naming the reason in plain words
    QString warning; // set on success when the image was salvaged from a damaged file

    bool ok() const { return status == IOStatus::Ok; }

    static IOResult success() { return {}; }
    static IOResult salvaged(QString why) { return {IOStatus::Ok, QString(), std::move(why)}; }
    static IOResult cannotOpen(QString why) { return {IOStatus::CannotOpen, std::move(why), QString()}; }
    static IOResult cannotCreate(QString why) { return {IOStatus::CannotCreate, std::move(why), QString()}; }
    static IOResult aborted() { return {IOStatus::Aborted, QStringLiteral("Aborted"), QString()}; }
    static IOResult failed(QString why) { return {IOStatus::Failed, std::move(why), QString()}; }
};
