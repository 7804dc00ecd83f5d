// Writes a user manual as a PDF from its Markdown text, at build time, so that
// the manuals beside the program always say what the sources in help/ say:
//
//   MakeManual SOURCE.md OUT.pdf
//
// The source begins with "key: value" lines between two "---" lines:
//   title, subtitle   the title page
//   contents          the heading of the table of contents
//   page              the footer, %1 the page and %2 the number of pages
// "#" headings are chapters (each on a new page, numbered), "##" sections
// (numbered), "###" stay unnumbered; the first two levels are listed in the
// table of contents. Pictures are named relative to the source's folder and are
// shown at most as wide as the text; one that cannot be read fails the run, so
// a manual never goes out with an empty frame.
//
// Qt's text document lays the text out in pages and its PDF writer prints them.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kResolution = 600;     // dots per inch of the page's coordinates
constexpr qreal kFooterMm = 10;      // room for the page number under the text
constexpr qreal kDefaultDpi = 96;    // the unit of a picture's width in the text layout
// Top and bottom margins, indents and tab stops count in pixels of 96 to the
// inch, which the layout scales to the page's resolution; left margins it takes
// as dots of the page.
constexpr qreal Pt(qreal points) { return points * kDefaultDpi / 72.0; }
constexpr qreal Dots(qreal points) { return points * kResolution / 72.0; }
const QColor kHeadingColour(0x1f, 0x3d, 0x66);

struct Source {
    std::map<QString, QString> meta;
    QString body;
};

bool Fail(const QString& message)
{
    std::fprintf(stderr, "MakeManual: %s\n", qPrintable(message));
    return false;
}

bool ReadSource(const QString& path, Source& source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail("cannot read " + path);
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "---")
        return Fail(path + " does not begin with its \"---\" header");
    int end = 1;
    for (; end < lines.size() && lines[end].trimmed() != "---"; ++end) {
        const qsizetype colon = lines[end].indexOf(':');
        if (colon <= 0)
            return Fail(path + ": a header line is not \"key: value\": " + lines[end]);
        source.meta[lines[end].left(colon).trimmed()] = lines[end].mid(colon + 1).trimmed();
    }
    if (end == lines.size())
        return Fail(path + ": the header has no closing \"---\"");
    for (const char* key : {"title", "contents", "page"})
        if (source.meta[key].isEmpty())
            return Fail(path + QString(": the header names no ") + key);
    source.body = lines.mid(end + 1).join('\n');
    return true;
}

QTextCharFormat HeadingChars(int level)
{
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    chars.setForeground(kHeadingColour);
    chars.setFontPointSize(level == 1 ? 18 : level == 2 ? 13.5 : 11);
    return chars;
}

// A block that must stay on one page with the start of the next one: a heading,
// or a paragraph holding only a picture (its caption follows it).
bool KeptWithNext(const QTextBlock& block)
{
    if (block.blockFormat().headingLevel() > 0)
        return true;
    bool picture = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isImageFormat())
            picture = true;
        else if (!fragment.text().trimmed().isEmpty())
            return false;
    }
    return picture;
}

// Gives every picture its image and its size in the text, and centres the
// paragraphs that hold nothing else.
bool PlacePictures(QTextDocument& doc, const QString& folder, qreal textWidth96)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString name = format.name();
            QImage image(QFileInfo(folder + '/' + name).absoluteFilePath());
            if (image.isNull())
                return Fail("the picture " + name + " cannot be read from " + folder);
            doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
            const qreal width = std::min<qreal>(image.width(), textWidth96);
            format.setWidth(width);
            format.setHeight(width * image.height() / image.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
        if (KeptWithNext(block) && block.blockFormat().headingLevel() == 0) {
            QTextBlockFormat centred = block.blockFormat();
            centred.setAlignment(Qt::AlignHCenter);
            QTextCursor(block).setBlockFormat(centred);
        }
    }
    return true;
}

struct Heading {
    int level;
    QString text; // with its number
};

// Numbers and styles the headings; chapters start on a new page. Returns the
// chapters and sections, for the contents.
std::vector<Heading> StyleHeadings(QTextDocument& doc)
{
    std::vector<Heading> headings;
    int chapter = 0;
    int section = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(level == 1 ? 0 : level == 2 ? Pt(12) : Pt(8));
        format.setBottomMargin(level == 1 ? Pt(10) : Pt(4));
        if (level == 1)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
        if (level == 1) {
            cursor.insertText(QString("%1  ").arg(++chapter));
            section = 0;
        } else if (level == 2) {
            cursor.insertText(QString("%1.%2  ").arg(chapter).arg(++section));
        }
        cursor.setPosition(block.position());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(HeadingChars(level));
        if (level <= 2)
            headings.push_back({level, block.text()});
    }
    return headings;
}

// The blocks of the chapters and sections, in order.
std::vector<QTextBlock> HeadingBlocks(const QTextDocument& doc)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (const int level = block.blockFormat().headingLevel(); level == 1 || level == 2)
            blocks.push_back(block);
    return blocks;
}

// Body text: a little air between paragraphs and list items, tables ruled.
void StyleBody(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            continue;
        QTextBlockFormat format = block.blockFormat();
        // A picture's line is as high as the picture: more would only add a gap under it.
        if (!KeptWithNext(block))
            format.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
        format.setBottomMargin(block.textList() ? Pt(2) : Pt(5));
        QTextCursor(block).setBlockFormat(format);
    }
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(Pt(0.5));
        format.setBorderBrush(QColor(0x80, 0x80, 0x80));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellPadding(Pt(3));
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setTopMargin(Pt(3));
        format.setBottomMargin(Pt(8));
        format.setHeaderRowCount(1);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(bold);
            QTextTableCellFormat shade = cell.format().toTableCellFormat();
            shade.setBackground(QColor(0xe8, 0xee, 0xf6));
            cell.setFormat(shade);
        }
    }
}

// The title page and the table of contents, before the first chapter; the
// contents' lines end with a tab and a page number that Number() fills in.
std::vector<QTextBlock> WriteFront(QTextDocument& doc, const Source& source, qreal textWidth,
                                   const std::vector<Heading>& headings)
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::Start);
    cursor.insertBlock(); // the first chapter moves down: the new first block is ours
    cursor.movePosition(QTextCursor::Start);

    QTextBlockFormat title;
    title.setAlignment(Qt::AlignHCenter);
    title.setBottomMargin(Pt(14));
    QTextCharFormat titleChars = HeadingChars(1);
    titleChars.setFontPointSize(26);
    cursor.setBlockFormat(title);
    cursor.setBlockCharFormat(titleChars);
    cursor.insertText(source.meta.at("title"), titleChars);

    const auto subtitle = source.meta.find("subtitle");
    if (subtitle != source.meta.end()) {
        QTextBlockFormat under;
        under.setAlignment(Qt::AlignHCenter);
        QTextCharFormat chars;
        chars.setFontPointSize(13);
        chars.setForeground(kHeadingColour);
        cursor.insertBlock(under, chars);
        cursor.insertText(subtitle->second, chars);
    }

    // A picture of the program under the title; PlacePictures sizes it.
    const auto cover = source.meta.find("cover");
    if (cover != source.meta.end()) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(Pt(60));
        cursor.insertBlock(centred, QTextCharFormat());
        QTextImageFormat picture;
        picture.setName(cover->second);
        cursor.insertImage(picture);
    }

    QTextBlockFormat contentsHeading;
    contentsHeading.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    contentsHeading.setBottomMargin(Pt(10));
    cursor.insertBlock(contentsHeading, HeadingChars(1));
    cursor.insertText(source.meta.at("contents"), HeadingChars(1));

    std::vector<QTextBlock> lines;
    for (const Heading& heading : headings) {
        QTextBlockFormat line;
        // The tab stop counts from the line's margin: the numbers align when the
        // sections' stop lies their margin further left.
        const bool section = heading.level == 2;
        line.setLeftMargin(section ? Dots(14) : 0);
        line.setTabPositions({QTextOption::Tab(textWidth - Pt(18) - (section ? Pt(14) : 0), QTextOption::RightTab)});
        line.setTopMargin(heading.level == 1 ? Pt(6) : Pt(1));
        QTextCharFormat chars;
        chars.setFontWeight(heading.level == 1 ? QFont::Bold : QFont::Normal);
        chars.setFontPointSize(10);
        cursor.insertBlock(line, chars);
        cursor.insertText(heading.text + "\t", chars);
        lines.push_back(cursor.block());
    }
    return lines;
}

// Where a block's first line stands: a block that starts a new page has its
// room reaching back to the end of the page before.
qreal FirstLineTop(const QTextDocument& doc, const QTextBlock& block)
{
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    if (!block.layout() || block.layout()->lineCount() == 0)
        return rect.top();
    return rect.top() + block.layout()->lineAt(0).y();
}

// The page (from 0) of a place in the layout, which counts in 64ths of a dot:
// a line at the top of a page may stand a hair above the page's exact start.
int PageIndex(qreal y, qreal pageHeight) { return int(std::floor((y + 2) / pageHeight)); }

int PageOf(const QTextDocument& doc, const QTextBlock& block, qreal pageHeight)
{
    return PageIndex(FirstLineTop(doc, block), pageHeight) + 1;
}

// Lays the whole document out again. The layout follows a change of a block's
// format only partly, and lazily: blocks after a new page break may be left
// with no lines, and would neither count nor print.
void Relayout(QTextDocument& doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    doc.documentLayout()->documentSize();
}

// The first heading or picture whose follower does not start on its page.
QTextBlock FirstSeparated(const QTextDocument& doc, qreal pageHeight)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        if (!next.isValid() || !KeptWithNext(block)
            || next.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            continue;
        const qreal top = FirstLineTop(doc, block);
        qreal nextEnd = FirstLineTop(doc, next) + 14.0 * kResolution / 72; // a line, in the page's dots
        if (next.layout() && next.layout()->lineCount() > 0)
            nextEnd = FirstLineTop(doc, next) + next.layout()->lineAt(0).height();
        const int page = PageIndex(top, pageHeight);
        if (PageIndex(nextEnd - 4, pageHeight) != page && top > page * pageHeight + 2)
            return block;
    }
    return QTextBlock();
}

// Moves headings and pictures to the next page when what must follow them
// does not start on the same page, one at a time: each move shifts the rest.
void KeepTogether(QTextDocument& doc, qreal pageHeight)
{
    for (;;) {
        Relayout(doc);
        const QTextBlock block = FirstSeparated(doc, pageHeight);
        if (!block.isValid())
            return;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Writes each heading's page after its line of the contents; true when no
// number changed, so that the layout they were read from still holds.
bool Number(QTextDocument& doc, const std::vector<QTextBlock>& headings, const std::vector<QTextBlock>& lines,
            qreal pageHeight)
{
    bool settled = true;
    for (size_t i = 0; i < headings.size(); ++i) {
        const QString page = QString::number(PageOf(doc, headings[i], pageHeight));
        const QString text = lines[i].text();
        const qsizetype tab = text.lastIndexOf('\t');
        if (text.mid(tab + 1) == page)
            continue;
        settled = false;
        QTextCursor cursor(lines[i]);
        cursor.setPosition(lines[i].position() + int(tab) + 1);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(page);
    }
    return settled;
}

bool Write(const Source& source, const QString& folder, const QString& out)
{
    QPdfWriter writer(out);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(22, 20, 22, 14), QPageLayout::Millimeter);
    writer.setTitle(source.meta.at("title"));
    writer.setCreator(source.meta.at("title"));
    const QRectF paint = writer.pageLayout().paintRectPixels(kResolution);
    const qreal footer = kFooterMm / 25.4 * kResolution;
    const QSizeF page(paint.width(), paint.height() - footer);

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(QFont("DejaVu Sans", 10));
    doc.setDocumentMargin(0);
    doc.setIndentWidth(Pt(18));
    doc.setMarkdown(source.body, QTextDocument::MarkdownDialectGitHub);
    StyleBody(doc);
    const std::vector<Heading> headings = StyleHeadings(doc);
    if (headings.empty())
        return Fail("the source has no headings");
    const qreal textWidth = page.width() * kDefaultDpi / kResolution;
    const std::vector<QTextBlock> lines = WriteFront(doc, source, textWidth, headings);
    if (!PlacePictures(doc, folder, textWidth))
        return false;
    const std::vector<QTextBlock> blocks = HeadingBlocks(doc);
    if (blocks.size() != lines.size())
        return Fail("the contents lost a heading");
    doc.setPageSize(page);

    KeepTogether(doc, page.height());
    for (int pass = 0; !Number(doc, blocks, lines, page.height()); ++pass) {
        if (pass == 5)
            return Fail("the page numbers of the contents do not settle");
        Relayout(doc);
    }

    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.length() > 1 && (!block.layout() || block.layout()->lineCount() == 0))
            return Fail("the layout left out the text \"" + block.text().left(40) + "\"");

    QPainter painter;
    if (!painter.begin(&writer))
        return Fail("cannot write " + out);
    // Screenshots stay sharp: no lossy compression of the pictures.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const int pages = doc.pageCount();
    const QString pageText = source.meta.at("page");
    QFont footerFont("DejaVu Sans", 8);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        // A line that starts right at the page's end belongs to the next page.
        const QRectF clip(0, i * page.height(), page.width(), page.height() - 1);
        painter.translate(0, -clip.top());
        doc.drawContents(&painter, clip);
        painter.restore();
        if (i > 0) {
            painter.setFont(footerFont);
            painter.setPen(QColor(0x50, 0x50, 0x50));
            painter.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignHCenter | Qt::AlignBottom,
                             pageText.arg(i + 1).arg(pages));
        }
    }
    return painter.end() || Fail("cannot finish " + out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.md OUT.pdf\n", argv[0]);
        return 2;
    }
    // Fonts and pictures need a GUI application, a display does not.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Source source;
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!ReadSource(path, source))
        return 1;
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!Write(source, QFileInfo(path).absolutePath(), out)) {
        QFile::remove(out);
        return 1;
    }
    return 0;
}
