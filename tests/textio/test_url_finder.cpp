/*
 * Checks that ForEachUrl picks out, in order, exactly the expected URLs from text in several
 * everyday formats. Each data row pairs an input with its URL list. The test method runs the
 * scanner over the UTF-16 view and, for rows that are pure ASCII, again over Latin-1 bytes, and
 * both runs must give the same list.
 */
#include "UrlFinder.h"

#include <QTest>

#include <algorithm>

using namespace hostrake;

class TestUrlFinder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void urlsInText_data();
    void urlsInText();
};

void TestUrlFinder::urlsInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("urls");

    // Quotes and angle brackets end a URL, while an entity such as "&amp;" stays inside it.
    QTest::newRow("HTML attributes and text")
        << u"<a href=\"http://a.example/x?y=1&amp;z\">http://a.example/x</a>"
           "<img src='https://cdn.example/i.png'>"_qs
        << QStringList{"http://a.example/x?y=1&amp;z", "http://a.example/x",
                       "https://cdn.example/i.png"};
    // Only the quoted referer is a URL; the bracketed date and the parenthesised client text hold
    // none.
    QTest::newRow("access log")
        << u"203.0.113.9 - - [10/Oct/2023:13:55:36 +0000] \"GET /a HTTP/1.1\" 200 512 "
           "\"https://ref.example/p?q=1\" \"Mozilla/5.0 (X11; Linux x86_64)\""_qs
        << QStringList{"https://ref.example/p?q=1"};
    QTest::newRow("CSV with quoted fields")
        << u"1,\"http://a.example/x, y\",http://b.example/;\"ftp://c.example/f\""_qs
        << QStringList{"http://a.example/x", "http://b.example/", "ftp://c.example/f"};
    // A backslash ends a URL: an escaped quote, and "\/" hides one.
    QTest::newRow("JSON strings")
        << u"{\"url\":\"https://a.example/p\",\"n\":\"http://b.example/?q=\\\"x\\\"\","
           "\"e\":\"http:\\/\\/c.example\"}"_qs
        << QStringList{"https://a.example/p", "http://b.example/?q="};
    // The unmatched closing parenthesis and the angle bracket are not kept, and neither is the
    // full stop after the angle bracket.
    QTest::newRow("Markdown links")
        << u"See [the docs](http://x.example/y) and <https://z.example/>."_qs
        << QStringList{"http://x.example/y", "https://z.example/"};
    // A whole run of final punctuation is trimmed, such as "?!" or ":;,.", and so is a ")" that
    // was never opened in the URL.
    QTest::newRow("final punctuation, again and again")
        << u"(see http://a.b/c). Also http://d.e/f?! and http://g.h/i:;,. End: http://j.k/l"_qs
        << QStringList{"http://a.b/c", "http://d.e/f", "http://g.h/i", "http://j.k/l"};
    // A closing bracket stays when the URL opened one, as in "Foo_(disambiguation)". An unmatched
    // one at the end is dropped, as in "c)". One inside the URL stays, as in ")(x)", and an
    // unclosed opener is kept, as in "(c".
    QTest::newRow("brackets opened within the URL")
        << u"http://w.org/wiki/Foo_(disambiguation) (http://w.org/wiki/Bar_(baz)), "
           "[http://a.b/[1]]. http://a.b/c) http://a.b/(c http://a.b/)(x)."_qs
        << QStringList{"http://w.org/wiki/Foo_(disambiguation)",
                       "http://w.org/wiki/Bar_(baz)",
                       "http://a.b/[1]",
                       "http://a.b/c",
                       "http://a.b/(c",
                       "http://a.b/)(x)"};
    // Scheme characters are letters, digits, "+", "-" and ".", and case is kept. Leading dots and
    // the digit in "1http" are left out of the scheme.
    QTest::newRow("schemes")
        << u"svn+ssh://host/repo git://h/r A1.b-c+d://z ...http://e.f 1http://g.h HTTP://I.J"_qs
        << QStringList{"svn+ssh://host/repo", "git://h/r",  "A1.b-c+d://z",
                       "http://e.f",          "http://g.h", "HTTP://I.J"};
    // Each entry fails for its own reason: it has no scheme, nothing after "://", only trimmable
    // punctuation after it, a scheme starting with a symbol, or no "//" at all.
    QTest::newRow("no scheme or nothing after it")
        << u":// x ://y 123://x -+.://y http:// https://. mailto:a@b.org http:/x file:"_qs
        << QStringList{};
    // One URL may hold another; stop characters separate them.
    QTest::newRow("several on a line")
        << u"http://a/?u=http://b http://c.d,http://e.f\thttp://g|http://h^x`http://i{j}"_qs
        << QStringList{"http://a/?u=http://b", "http://c.d,http://e.f", "http://g", "http://h",
                       "http://i"};
    // Control characters such as U+0001 and U+007F end a URL just as a space does.
    QTest::newRow("control characters")
        << u"http://a.b\u0001c http://d.e\u007Ff"_qs << QStringList{"http://a.b", "http://d.e"};
    // Non-ASCII letters stay inside a URL. No-break space, ideographic space, U+0085 and U+2028
    // end it, and a letter such as "é" right before the scheme is not taken into it.
    QTest::newRow("text past ASCII")
        << u"Lien : https://exemple.fr/\u00e9t\u00e9\u00a0et \u00e9http://b.example\u3000x "
           "http://c.d\u0085e http://\u00fc.de/\u2028"_qs
        << QStringList{u"https://exemple.fr/\u00e9t\u00e9"_qs, "http://b.example", "http://c.d",
                       u"http://\u00fc.de/"_qs};
}

// Bytes and UTF-16 text give the same URLs; ASCII rows check both.
void TestUrlFinder::urlsInText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, urls);
    QStringList found;
    ForEachUrl(QStringView(text), [&](QStringView url) { found.append(url.toString()); });
    QCOMPARE(found, urls);
    // Only pure-ASCII text maps one-to-one onto Latin-1 bytes, so only those rows can expect the
    // same URLs from the byte scan.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const QByteArray bytes = text.toLatin1();
        found.clear();
        ForEachUrl(QByteArrayView(bytes),
                   [&](QByteArrayView url) { found.append(QString::fromLatin1(url)); });
        QCOMPARE(found, urls);
    }
}

QTEST_GUILESS_MAIN(TestUrlFinder)
#include "test_url_finder.moc"
