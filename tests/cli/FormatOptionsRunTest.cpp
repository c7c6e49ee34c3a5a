// Every numeric option of every output format, as velmoz-batch explains and checks it: the help
// states the range and default of the option table, the ends of the range are taken and a value
// one past either end is refused before anything runs.
#include "cli/BatchOptions.h"
#include "records/FormatOptions.h"
#include "support/BatchProgram.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Pairs one output format with one of its numeric options; each pair is one instance of the
// parameterized tests below.
struct FormatOptionCase {
    TImageFormat format;
    const FormatOption *option;
};

std::vector<FormatOptionCase> everyFormatOption()
{
    std::vector<FormatOptionCase> cases;
    // Walks the enum values from ifJpg through ifIco inclusive, so every format between them
    // contributes its options.
    for (int format = ifJpg; format <= ifIco; ++format)
        for (const FormatOption &option : FormatOptions(TImageFormat(format)))
            cases.push_back({TImageFormat(format), &option});
    return cases;
}

// The explanation of one option in the help, its lines joined and its spaces single.
QString helpOf(const QString &help, const QString &name)
{
    // Matches a help line of four spaces, "--name N" and one or more spaces, then captures that
    // line's text and every following line indented by 28 spaces, which are its continuation
    // lines.
    const QRegularExpression entry(QStringLiteral("\\n    --%1 N +((?:.*)(?:\\n {28}.*)*)").arg(QRegularExpression::escape(name)));
    // An empty result means the option has no entry in the help; the test below fails on that.
    return entry.match(help).captured(1).simplified();
}

class FormatOptionRun : public ::testing::TestWithParam<FormatOptionCase> {
protected:
    // Runs the program's --help once for the whole suite; every parameter instance reads the same
    // text, which is deleted in TearDownTestSuite.
    static void SetUpTestSuite() { help_ = new QString(RunBatchProgram({"--help"}).out); }
    static void TearDownTestSuite() { delete help_; }

    static QString *help_;
};

QString *FormatOptionRun::help_ = nullptr;

TEST_P(FormatOptionRun, HelpStatesTheRangeAndTheDefault)
{
    const auto [format, option] = GetParam();
    const QString text = helpOf(*help_, QLatin1String(option->name));
    ASSERT_FALSE(text.isEmpty()) << "no help for --" << option->name;
    // The expected text is the option's help, its range text and the default for this format, with
    // the last two taken from the option table.
    const QString stated = QStringLiteral("%1, %2 (default %3)")
                               .arg(QLatin1String(option->help), option->rangeText())
                               .arg(option->defaultValue(format));
    EXPECT_TRUE(text.contains(stated)) << text.toStdString() << "\nlacks: " << stated.toStdString();
    EXPECT_TRUE(text.contains(FormatName(format))) << text.toStdString();
}

TEST_P(FormatOptionRun, TheEndsOfTheRangeAreTakenAndOnePastThemRefused)
{
    const auto [format, option] = GetParam();
    const QString flag = QStringLiteral("--") + QLatin1String(option->name);
    // Both range ends go only through the parser, with no program run, and must be stored in the
    // record unchanged.
    for (const qint32 end : {option->minimum, option->maximum}) {
        QString error;
        const auto parsed = ParseBatchOptions({"-o", "out", "-f", FormatName(format), flag, QString::number(end), "a.jpg"}, error);
        ASSERT_TRUE(parsed.has_value()) << error.toStdString();
        EXPECT_EQ(option->get(parsed->formatRecord), end);
    }
    QTemporaryDir dir;
    // One below the minimum and one above the maximum go through the real program, which must exit
    // with code 2 and name the flag and the range.
    for (const qint32 past : {option->minimum - 1, option->maximum + 1}) {
        SCOPED_TRACE(past);
        const BatchResult r = RunBatchProgram({"-o", dir.path() + QStringLiteral("/out"), "-f", FormatName(format), flag,
                                               QString::number(past), dir.path() + QStringLiteral("/a.jpg")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(flag) && r.err.contains(option->rangeText())) << r.err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormatOptionRun, ::testing::ValuesIn(everyFormatOption()),
                         [](const ::testing::TestParamInfo<FormatOptionCase> &info) {
                             // The instance name is the format name, an underscore and the option
                             // name, with each '-' replaced by '_'.
                             QString name = FormatName(info.param.format) + u'_' + QLatin1String(info.param.option->name);
                             return name.replace(u'-', u'_').toStdString();
                         });

} // namespace
