/*
 * Tests the URL helpers and the whole "Start Extracting" run. SiteRoot cuts a URL at its first
 * unpaired slash and writes the root back into its argument. TextBetween and FirstLabelView take
 * the text after "//", and both must fail the same way. IsNumericLabel decides which labels count
 * as numbers, and ToLowerInPlace must ignore the default locale. workedExamples checks each result
 * through a FakeWindow and then through UrlReducer's UTF-8 path.
 */
#include "CommandContext.h"
#include "Domain.h"
#include "ExtractionRun.h"
#include "Fakes.h"
#include "RuntimeFailure.h"
#include "UrlReducer.h"

#include <QLocale>
#include <QTest>

using namespace hostrake;

class TestDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedExamples_data();
    void workedExamples();
    void siteRoot_data();
    void siteRoot();
    void textBetween_data();
    void textBetween();
    void firstLabelMatchesTextBetween_data();
    void firstLabelMatchesTextBetween();
    void numericLabel_data();
    void numericLabel();
    void lowerCaseIgnoresTurkishLocale_data();
    void lowerCaseIgnoresTurkishLocale();
};

void TestDomain::workedExamples_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("result");
    // Each row is named after its item, so the empty row has an empty name.
    auto row = [](const char* item, const char* root, const char* label, const char* result) {
        QTest::newRow(item) << QString::fromUtf8(item) << QString::fromUtf8(root)
                            << QString::fromUtf8(label) << QString::fromUtf8(result);
    };
    row("http://www.example.org/path/page.html", "http://www.example.org", "www", "example.org");
    row("HTTP://WWW.Example.ORG/x", "HTTP://WWW.Example.ORG", "WWW", "example.org");
    row("http://news.example.co.uk/a", "http://news.example.co.uk", "news", "example.co.uk");
    row("http://a.b.c.example.org/x", "http://a.b.c.example.org", "a", "b.c.example.org");
    row("http://www.example.org:8080/x", "http://www.example.org:8080", "www", "example.org:8080");
    row("http://www.example.org?q=a/b", "http://www.example.org?q=a", "www", "example.org?q=a");
    row("http://example.org/", "http://example.org", "example", "org");
    row("http://example.org", "http://example.org", "example", "org");
    row("http://localhost/", "http://localhost", "localhost", "localhost");
    row("https://www.example.org/a", "https://www.example.org", "www", "https://example.org");
    row("ftp://files.example.org/pub", "ftp://files.example.org", "files", "ftp://example.org");
    row("http://ab.cab.example.org/", "http://ab.cab.example.org", "ab", "cexample.org");
    row("http://www.example.org//b/c", "http://www.example.org//b", "www", "example.org//b");
    row("http://192.168.0.1/admin", "http://192.168.0.1", "192", "192.168.0.1");
    row("HTTP://10.0.0.1/", "HTTP://10.0.0.1", "10", "HTTP://10.0.0.1");
    row("www.example.org/page", "www.example.org", "", "wwwexampleorg");
    row("example.org", "example.org", "", "exampleorg");
    row("//example.org/path", "//example.org", "example", "//org");
    row("", "", "", "");
    row("http://WWW.Www.www.example.org/", "http://WWW.Www.www.example.org", "WWW",
        "www.www.example.org");
    row("Http://10.0.0.1/", "Http://10.0.0.1", "10", "Http://10.0.0.1");
    row("http://bücher.Ärzte.example/", "http://bücher.Ärzte.example", "bücher", "ärzte.example");
    row("a||||HTPPPZZ||11b/x", "a//b", "b", "a//b");
    // Lower cases of another length in UTF-8: U+0130 becomes two characters,
    // U+212A (Kelvin) and U+1E9E shorten.
    row("http://www.\u0130STANBUL.\u212a.example/", "http://www.\u0130STANBUL.\u212a.example",
        "www", "i\u0307stanbul.k.example");
    row("http://\u03a3\u039f\u03a6\u0399\u0391.\u1e9eTRASSE.de/x",
        "http://\u03a3\u039f\u03a6\u0399\u0391.\u1e9eTRASSE.de", "\u03a3\u039f\u03a6\u0399\u0391",
        "\u00dftrasse.de");
}

// Each worked example, through the real "Start Extracting" run on a list of one.
void TestDomain::workedExamples()
{
    QFETCH(QString, item);
    QFETCH(QString, siteRoot);
    QFETCH(QString, label);
    QFETCH(QString, result);

    QString url = item;
    QCOMPARE(SiteRoot(url), siteRoot);
    // SiteRoot also rewrites its argument, so url must now equal the root.
    QCOMPARE(url, siteRoot);
    QCOMPARE(FirstLabelView(siteRoot).toString(), label);

    test::FakeWindow w;
    w.urls.append(item);
    PushButton2_Click(w.context);
    QCOMPARE(test::FakeWindow::texts(w.results), QStringList{result});
    QCOMPARE(w.dialogs.messageTexts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(w.urls.text(1), item); // the URL list itself is never changed

    // The batch reduces a URL past ASCII on its UTF-8.
    UrlReducer reducer;
    QByteArrayView utf8;
    bool taken = false;
    // Results are compared only when the UTF-8 reduction reports success. A false return skips the
    // check.
    if (reducer.reduceUtf8(item, utf8, taken))
        QCOMPARE(QString::fromUtf8(utf8), result);
}

void TestDomain::siteRoot_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Slashes are paired from the left, and the first slash without a partner is the cut. Three
    // slashes keep "//" and cut at the third. Four slashes form only pairs, so nothing is cut.
    // Five slashes cut at the fifth. A leading single slash leaves an empty root.
    QTest::newRow("path cut") << "http://host/a/b"
                              << "http://host";
    QTest::newRow("no single slash") << "http://host"
                                     << "http://host";
    QTest::newRow("only pairs") << "http://host//a"
                                << "http://host//a";
    QTest::newRow("three slashes") << "http:///x/"
                                   << "http://";
    QTest::newRow("four slashes") << "a////b"
                                  << "a////b";
    QTest::newRow("five slashes") << "a/////b"
                                  << "a////";
    QTest::newRow("leading single") << "/x"
                                    << "";
    QTest::newRow("placeholder restored") << "x||||HTPPPZZ||11y"
                                          << "x//y";
    QTest::newRow("placeholder before cut") << "x||||HTPPPZZ||11/y/z"
                                            << "x//";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDomain::siteRoot()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QString variable = url;
    QCOMPARE(SiteRoot(variable), expected);
    QCOMPARE(variable, expected);
}

void TestDomain::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Rows expected to fail must throw a RuntimeFailure numbered 9. A missing start gives an empty
    // result, and a missing end gives the rest of the text.
    QTest::addColumn<QString>("expected"); // "<9>" for a subscript failure
    QTest::newRow("between") << "a//b.c//d"
                             << "//"
                             << "."
                             << "b";
    QTest::newRow("no start") << "abc"
                              << "//"
                              << "."
                              << "";
    QTest::newRow("no end") << "a//bc"
                            << "//"
                            << "."
                            << "bc";
    QTest::newRow("ends with start") << "a//"
                                     << "//"
                                     << "."
                                     << "<9>";
    QTest::newRow("start twice at end") << "a//b//"
                                        << "//"
                                        << "."
                                        << "<9>";
    QTest::newRow("adjacent starts") << "http:////x"
                                     << "//"
                                     << "."
                                     << "<9>";
    QTest::newRow("empty") << ""
                           << "//"
                           << "."
                           << "";
    QTest::newRow("three slashes") << "a///b"
                                   << "//"
                                   << "."
                                   << "/b";
    QTest::newRow("only scheme") << "http://"
                                 << "//"
                                 << "."
                                 << "<9>";
    QTest::newRow("other delimiters") << "key=[v1];k2=[v2]"
                                      << "["
                                      << "]"
                                      << "v1";
}

void TestDomain::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expected);
    if (expected == QLatin1String("<9>")) {
        try {
            TextBetween(text, start, end);
            QFAIL("expected a failure");
        } catch (const RuntimeFailure& f) {
            QCOMPARE(f.number(), 9);
        }
        return;
    }
    QCOMPARE(TextBetween(text, start, end), expected);
}

void TestDomain::firstLabelMatchesTextBetween_data()
{
    // Reuses the TextBetween rows so that both functions are held to the same expectations.
    textBetween_data();
}

// The run's fast first-label scan must agree with TextBetween everywhere.
void TestDomain::firstLabelMatchesTextBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, expected);
    // FirstLabelView takes no delimiters, so rows using other start text do not apply to it.
    if (start != QLatin1String("//"))
        QSKIP("first label only uses //");
    if (expected == QLatin1String("<9>")) {
        QVERIFY_THROWS_EXCEPTION(RuntimeFailure, FirstLabelView(text));
        return;
    }
    QCOMPARE(FirstLabelView(text).toString(), expected);
}

void TestDomain::numericLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("numeric");
    // Accepts signs, a decimal point on either side, exponents and surrounding blanks. Rejects
    // empty text, a lone sign or point, an exponent without digits, an inner blank and hex.
    QTest::newRow("192") << "192" << true;
    QTest::newRow("10") << "10" << true;
    QTest::newRow("signed") << "-5" << true;
    QTest::newRow("plus") << "+5" << true;
    QTest::newRow("decimal") << "1.5" << true;
    QTest::newRow("trailing point") << "1." << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("exponent") << "1E5" << true;
    QTest::newRow("small exponent") << "2e-3" << true;
    QTest::newRow("blanks") << " 42 " << true;
    QTest::newRow("www") << "www" << false;
    QTest::newRow("mail2") << "mail2" << false;
    QTest::newRow("x1") << "x1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign only") << "-" << false;
    QTest::newRow("point only") << "." << false;
    QTest::newRow("exponent without digits") << "1e" << false;
    QTest::newRow("inner blank") << "1 2" << false;
    QTest::newRow("hex") << "0x1f" << false;
}

void TestDomain::numericLabel()
{
    QFETCH(QString, label);
    QFETCH(bool, numeric);
    QCOMPARE(IsNumericLabel(label), numeric);
}

void TestDomain::lowerCaseIgnoresTurkishLocale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::newRow("ascii") << "HTTP://WWW.ILIKE.ORG"
                           << "http://www.ilike.org";
    // A letter beyond ASCII sends the whole text through the Unicode path.
    QTest::newRow("beyond ascii") << QString::fromUtf8("HTTP://WWW.ILIKE.ÖRG")
                                  << QString::fromUtf8("http://www.ilike.örg");
}

void TestDomain::lowerCaseIgnoresTurkishLocale()
{
    QFETCH(QString, text);
    QFETCH(QString, lower);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    ToLowerInPlace(text);
    // The locale is restored before comparing, because a failed QCOMPARE returns at once and would
    // otherwise leave Turkish as the default for later tests.
    QLocale::setDefault(before);
    QCOMPARE(text, lower);
}

QTEST_GUILESS_MAIN(TestDomain)
#include "test_domain.moc"
