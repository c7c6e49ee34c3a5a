// Reads a profile in the layout of ProfileSchema.h. Strict by design: the file must hold exactly
// what the writer writes, elements in its order, no attribute unknown or missing, so that a file
// which is damaged or of another kind is passed over whole instead of half read.
#include "profilestore/ProfileFile.h"
#include "profilestore/ProfileSchema.h"
#include "profilestore/ProfileValues.h"

#include <QXmlStreamReader>

#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace ProfileSchema {
namespace {

QLatin1String nameOf(std::string_view name)
{
    return QLatin1String(name.data(), qsizetype(name.size()));
}

// The records one profile points at, raw pointers of the records included. Every part of the
// profile shares the ownership of all of them, so the records behind a part live as long as it.
struct ProfileRecords {
    std::vector<std::shared_ptr<void>> records;

    template <class T>
    T *make()
    {
        auto record = std::make_shared<T>();
        records.push_back(record);
        return record.get();
    }
};

class ProfileReader {
public:
    // `xml` stands on the root element.
    ProfileReader(QXmlStreamReader &xml, std::shared_ptr<ProfileRecords> records)
        : xml_(xml), records_(std::move(records))
    {
        levels_.push_back(Level{xml_.attributes()});
    }

    bool ok() const { return ok_ && !xml_.hasError(); }

    template <class T>
    void field(const char *name, T &value)
    {
        if (!ok())
            return;
        Level &level = levels_.back();
        const QLatin1String key(name);
        if (!level.attributes.hasAttribute(key))
            return fail();
        ++level.attributesRead;
        const QStringView text = level.attributes.value(key);
        if constexpr (Choice<T>) {
            unsigned choice = 0;
            if (!ParseChoice(text, kLastChoice<T>, choice))
                return fail();
            value = T(choice);
        } else if (!ParseValue(text, value)) {
            fail();
        }
    }

    void text(const char *name, QString &text)
    {
        if (!enter(QLatin1String(name)))
            return fail();
        readText(text);
    }

    void lines(const char *name, QStringList &lines)
    {
        if (!enter(QLatin1String(name)))
            return fail();
        readLines(lines);
    }

    void lineLists(const char *name, QList<QStringList> &lists)
    {
        if (!enter(QLatin1String(name)))
            return fail();
        while (enter(QLatin1String("Lines")))
            readLines(lists.emplace_back());
        leave();
    }

    template <class R>
    void record(R &record)
    {
        if (!enter(nameOf(kElement<R>)))
            return fail();
        describe(*this, record);
        leave();
    }

    template <class T>
    void optional(T *&pointer)
    {
        static_assert(!kElement<T>.empty());
        if (!enter(nameOf(kElement<T>)))
            return;
        pointer = records_->make<T>();
        describe(*this, *pointer);
        leave();
    }

    template <class T>
    void optional(std::shared_ptr<const T> &pointer)
    {
        T *record = nullptr;
        optional(record);
        if (record)
            pointer = std::shared_ptr<const T>(records_, record);
    }

    template <class... A>
    void alternative(std::variant<std::monostate, A...> &choice)
    {
        (readAlternative<A>(choice) || ...);
    }

    template <class... A>
    void optionalAlternative(std::shared_ptr<const std::variant<A...>> &pointer)
    {
        using Held = std::variant<A...>;
        if (!(nextIs(nameOf(kElement<A>)) || ...))
            return;
        Held *held = records_->make<Held>();
        (readAlternative<A>(*held) || ...);
        pointer = std::shared_ptr<const Held>(records_, held);
    }

    // Ends the element entered last (the root at first): every attribute must have been read and
    // no child may be left.
    void leave()
    {
        if (!ok())
            return;
        Level &level = levels_.back();
        peek();
        if (level.attributesRead != level.attributes.size() || level.childWaiting)
            return fail();
        levels_.pop_back();
    }

private:
    struct Level {
        QXmlStreamAttributes attributes;
        qsizetype attributesRead = 0;
        bool childWaiting = false; // the reader stands on a child's start not yet entered
        bool ended = false;        // the reader stands on the element's end
    };

    void fail() { ok_ = false; }

    // Moves to the next child of the current element, unless there already.
    void peek()
    {
        Level &level = levels_.back();
        if (level.childWaiting || level.ended)
            return;
        if (xml_.readNextStartElement())
            level.childWaiting = true;
        else
            level.ended = true;
    }

    bool nextIs(QLatin1String name)
    {
        if (!ok())
            return false;
        peek();
        return ok() && levels_.back().childWaiting && xml_.qualifiedName() == name;
    }

    // Enters the next child when it is the element `name`.
    bool enter(QLatin1String name)
    {
        if (!nextIs(name))
            return false;
        levels_.back().childWaiting = false;
        levels_.push_back(Level{xml_.attributes()});
        return true;
    }

    // The text of the element just entered, which it leaves.
    void readText(QString &text)
    {
        Level &level = levels_.back();
        const QLatin1String encodingKey("encoding");
        const bool base64 = level.attributes.hasAttribute(encodingKey);
        if (base64 && level.attributes.value(encodingKey) != QLatin1String(kBase64TextEncoding))
            return fail();
        if (level.attributes.size() != (base64 ? 1 : 0))
            return fail();
        const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (!ok())
            return;
        if (base64) {
            const std::optional<QString> decoded = TextFromBase64(content);
            if (!decoded)
                return fail();
            text = *decoded;
        } else {
            text = content;
        }
        levels_.pop_back();
    }

    // The <Line> texts of the element just entered, which it leaves.
    void readLines(QStringList &lines)
    {
        while (enter(QLatin1String("Line")))
            readText(lines.emplace_back());
        leave();
    }

    template <class A, class V>
    bool readAlternative(V &choice)
    {
        if (!enter(nameOf(kElement<A>)))
            return false;
        describe(*this, choice.template emplace<A>());
        leave();
        return true;
    }

    QXmlStreamReader &xml_;
    std::shared_ptr<ProfileRecords> records_;
    std::vector<Level> levels_;
    bool ok_ = true;
};

} // namespace
} // namespace ProfileSchema

std::optional<TProfile> ProfileFromXml(const QByteArray &content)
{
    using namespace ProfileSchema;
    if (content.size() > kMaxProfileFileSize)
        return std::nullopt;
    QXmlStreamReader xml(content);
    // Names are compared as written: a prefixed root or attribute is no part of our layout.
    xml.setNamespaceProcessing(false);
    do {
        xml.readNext();
        // Our files declare no entities; a document type could expand into anything.
        if (xml.isDTD())
            return std::nullopt;
    } while (!xml.atEnd() && !xml.isStartElement());
    if (!xml.isStartElement() || xml.qualifiedName() != QLatin1String(kRootElement))
        return std::nullopt;

    ProfileReader reader(xml, std::make_shared<ProfileRecords>());
    qint32 version = 0;
    reader.field(kVersionAttribute, version);
    if (!reader.ok() || version != kFileVersion)
        return std::nullopt;
    TProfile profile;
    describe(reader, profile);
    reader.leave();
    while (!xml.atEnd())
        xml.readNext();
    if (!reader.ok())
        return std::nullopt;
    return profile;
}
