// Writes a profile in the layout of ProfileSchema.h.
#include "profilestore/ProfileFile.h"
#include "profilestore/ProfileSchema.h"
#include "profilestore/ProfileValues.h"

#include <QXmlStreamWriter>

#include <memory>
#include <variant>

namespace ProfileSchema {
namespace {

QString nameOf(std::string_view name)
{
    // Element names from the schema are Latin-1, the same way the reader compares them.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

class ProfileWriter {
public:
    explicit ProfileWriter(QXmlStreamWriter &xml) : xml_(xml) {}

    template <class T>
    void field(const char *name, const T &value)
    {
        // A choice is written as its number. The reader accepts only numbers up to kLastChoice for
        // that type.
        if constexpr (Choice<T>)
            xml_.writeAttribute(QLatin1String(name), QString::number(unsigned(value)));
        else
            xml_.writeAttribute(QLatin1String(name), ValueText(value));
    }

    void text(const char *name, const QString &text)
    {
        xml_.writeStartElement(QLatin1String(name));
        if (!XmlCanCarry(text)) {
            // This is the only attribute the reader allows on a text element, and the reader
            // checks that its value is exactly kBase64TextEncoding.
            xml_.writeAttribute(QStringLiteral("encoding"), QLatin1String(kBase64TextEncoding));
            xml_.writeCharacters(TextToBase64(text));
        } else {
            // A carriage return written as itself would be read back as a line feed.
            const QStringList pieces = text.split(u'\r');
            // "a\rb" splits into "a" and "b" and is written as a&#13;b. A lone "\r" splits into
            // two empty pieces and yields only &#13;.
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    xml_.writeEntityReference(QStringLiteral("#13"));
                if (!pieces[i].isEmpty()) // an empty text stays an empty element, <Name/>
                    xml_.writeCharacters(pieces[i]);
            }
        }
        xml_.writeEndElement();
    }

    void lines(const char *name, const QStringList &lines)
    {
        xml_.writeStartElement(QLatin1String(name));
        for (const QString &line : lines)
            text("Line", line);
        xml_.writeEndElement();
    }

    void lineLists(const char *name, const QList<QStringList> &lists)
    {
        // The element names "Lines" and "Line" must match the names the reader's loops enter, or
        // every list would fail to read back.
        xml_.writeStartElement(QLatin1String(name));
        for (const QStringList &list : lists)
            lines("Lines", list);
        xml_.writeEndElement();
    }

    template <class R>
    void record(const R &record)
    {
        static_assert(!kElement<R>.empty());
        xml_.writeStartElement(nameOf(kElement<R>));
        describe(*this, record);
        xml_.writeEndElement();
    }

    template <class P>
    void optional(const P &pointer)
    {
        // A null pointer writes nothing. The reader treats a missing element as a record that is
        // not there.
        if (pointer)
            record(*pointer);
    }

    template <class... A>
    void alternative(const std::variant<std::monostate, A...> &choice)
    {
        // std::monostate writes nothing, so the reader finds none of the alternatives' elements
        // and leaves the variant empty.
        std::visit([this](const auto &held) { this->holds(held); }, choice);
    }

    template <class V>
    void optionalAlternative(const std::shared_ptr<const V> &pointer)
    {
        // Only the held alternative's element is written, and the reader picks the alternative
        // from that element's name.
        if (pointer)
            std::visit([this](const auto &held) { this->record(held); }, *pointer);
    }

private:
    void holds(std::monostate) {}
    template <class R>
    void holds(const R &held)
    {
        record(held);
    }

    QXmlStreamWriter &xml_;
};

} // namespace
} // namespace ProfileSchema

QByteArray ProfileToXml(const TProfile &profile)
{
    using namespace ProfileSchema;
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String(kRootElement));
    // The reader reads this attribute before anything else and passes over the file unless its
    // value equals kFileVersion.
    xml.writeAttribute(QLatin1String(kVersionAttribute), ValueText(kFileVersion));
    ProfileWriter writer(xml);
    describe(writer, profile);
    // This closes the root element. The reader's final leave then requires that every root
    // attribute was read and that no child is left over.
    xml.writeEndElement();
    xml.writeEndDocument();
    return content;
}
