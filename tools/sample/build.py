"""Builds every file of the sample handbook in memory: relative path -> bytes.

The pages deliberately differ in the way they were "saved", because the viewer has to show
all of these variants found in real handbook folders: archives from a word processor and from
a browser; pictures referenced by relative path, by absolute file:///C:/ path and by cid:;
links relative, absolute to a C:\\ folder that does not exist here, and in mixed case; style
sheets as separate parts; HTML parts in base64 instead of quoted-printable.
"""

from __future__ import annotations

import hashlib
import html
import re
import struct
from dataclasses import dataclass

from . import pictures
from .help_texts import HELP_PAGES, HelpPage
from .mhtml import Archive, Part
from .texts import (CONTENTS, INTRO_TITLE, REFERENCE_INTRO, REFERENCE_TERMS, REFERENCE_TITLE,
                    REFERENCE_VALUES, TOPICS, Figure, leaf_pages, page_titles)

CHARSET = "windows-1251"
SAVED_FROM = "file:///C:/Handbook/"
SEARCHABLE = range(0, 36)

# Which page was saved which way. Page names are strings because "00" is not page 0.
BROWSER_SAVED = {str(n) for n in range(0, 39, 3)}
ABSOLUTE_IMAGES = {"7", "20"}
CID_IMAGES = {"13", "27"}
ABSOLUTE_LINKS = {"3", "17", "30"}
BASE64_HTML = {"11", "30"}
STYLESHEET = {"0", "16", "00"}
META_CHARSET = {"5", "10", "25", "35"}
# Links written as Windows users typed them; the file names on disk are "19.mht" and so on.
LINK_SPELLING = {("18", "19"): "19.MHT", ("25", "00"): "00.MHT", ("30", "5"): "5.Mht"}
START_SPELLING = {"22": "Index.html", "33": "index.html"}

STYLE = """\
body { font-family: "Times New Roman", serif; font-size: 12pt; color: #1E1A14;
  background: #FCF9F0; margin: 12px 24px; }
h1 { font-family: Arial, sans-serif; font-size: 16pt; color: #372107; margin: 8pt 0 10pt 0; }
p { text-indent: 1.25cm; text-align: justify; margin: 0 0 6pt 0; }
li { margin: 0 0 3pt 0; }
p.nav, p.see { text-indent: 0; font-family: Arial, sans-serif; font-size: 9pt; }
div.fig { text-align: center; font-size: 10pt; font-style: italic; margin: 8pt 0; }
table { border-collapse: collapse; margin: 6pt 0 12pt 0; }
td, th { border: 1px solid #8B5A2B; padding: 3px 6px; font-size: 11pt; vertical-align: top; }
th { background: #D3B681; }
"""


def sup(text: str) -> str:
    return re.sub(r"\^(\d)", r"<sup>\1</sup>", html.escape(text, quote=False))


def plain(text: str) -> str:
    return re.sub(r"\^(\d)", r"\1", text)


def png_size(data: bytes) -> tuple[int, int]:
    return struct.unpack(">II", data[16:24])


def crlf(text: str) -> bytes:
    return text.replace("\n", "\r\n").encode(CHARSET)


def cid_for(location: str) -> str:
    digest = hashlib.sha1(location.encode("utf-8")).hexdigest().upper()
    return "image001.png@%s.%s" % (digest[:8], digest[8:16])


@dataclass
class Picture:
    data: bytes
    caption: str
    location: str
    src: str
    content_id: str | None


def _picture(folder: str, name: str, figure: Figure) -> Picture:
    data = getattr(pictures, figure.picture)()
    location = "%s%s/%s_files/image001.png" % (SAVED_FROM, folder, name)
    if name in CID_IMAGES:
        cid = cid_for(location)
        return Picture(data, figure.caption, location, "cid:" + cid, cid)
    if name in ABSOLUTE_IMAGES:
        return Picture(data, figure.caption, location, location, None)
    return Picture(data, figure.caption, location, "%s_files/image001.png" % name, None)


def _blocks_html(blocks: list, figure: Picture | None, after: int) -> list[str]:
    out = []
    for index, block in enumerate(blocks):
        if index == after and figure is not None:
            width, height = png_size(figure.data)
            out.append('<div class=fig><img width=%d height=%d src="%s" alt="%s"><br>%s</div>'
                       % (width, height, figure.src, html.escape(figure.caption),
                          sup(figure.caption)))
        if isinstance(block, str):
            out.append("<p>%s</p>" % sup(block))
        elif block[0] in ("ul", "ol"):
            items = "\n".join("<li>%s</li>" % sup(item) for item in block[1])
            out.append("<%s>\n%s\n</%s>" % (block[0], items, block[0]))
        elif block[0] == "links":
            items = "\n".join('<li><a href="%s.mht">%s</a></li>' % (target, sup(label))
                              for target, label in block[1])
            out.append("<ul>\n%s\n</ul>" % items)
        else:
            raise ValueError("unknown block " + repr(block[0]))
    return out


def _head(title: str, name: str, stylesheet: str | None) -> str:
    if name in META_CHARSET:
        meta = '<meta charset="%s">' % CHARSET
    else:
        meta = '<meta http-equiv=Content-Type content="text/html; charset=%s">' % CHARSET
    style = ('<link rel=stylesheet href="%s">' % stylesheet if stylesheet
             else "<style>\n%s</style>" % STYLE)
    return "<html>\n<head>\n%s\n<title>%s</title>\n%s\n</head>\n" % (meta, html.escape(title),
                                                                     style)


def _page_link(source: str, target: str) -> str:
    if (source, target) in LINK_SPELLING:
        return LINK_SPELLING[(source, target)]
    if source in ABSOLUTE_LINKS:
        return "%steoria/%s.mht" % (SAVED_FROM, target)
    return "%s.mht" % target


def _start_link(source: str) -> str:
    if source in START_SPELLING:
        return START_SPELLING[source]
    if source in ABSOLUTE_LINKS:
        return SAVED_FROM + "teoria/INDEX.HTML"
    return "INDEX.HTML"


def _stylesheet_parts(folder: str, name: str) -> tuple[str, list[Part]]:
    base = "%s%s/%s_files/" % (SAVED_FROM, folder, name)
    css = STYLE
    parts = []
    if name == "0":
        # A background picture that only the style sheet names, located relative to it.
        css = css.replace("background: #FCF9F0;", "background: #FCF9F0 url(header.png) repeat-x;")
        parts.append(Part("image/png", base + "header.png", pictures.header_stripe(), "base64"))
    sheet = Part("text/css", base + "style.css", crlf(css), "quoted-printable")
    return "%s_files/style.css" % name, [sheet] + parts


def _archive(folder: str, name: str, title: str, body: str, stylesheet_parts: list[Part],
             picture: Picture | None, base64_html: bool, browser: bool) -> Archive:
    archive = Archive(name="%s/%s" % (folder, name), title=title,
                      style="browser" if browser else "word")
    archive.parts.append(Part('text/html; charset="%s"' % CHARSET,
                              "%s%s/%s.htm" % (SAVED_FROM, folder, name), crlf(body),
                              "base64" if base64_html else "quoted-printable"))
    archive.parts += stylesheet_parts
    if picture is not None:
        archive.parts.append(Part("image/png", picture.location, picture.data, "base64",
                                  picture.content_id))
    return archive


def topic_archive(name: str) -> Archive:
    titles = page_titles()
    number = int(name)
    title = INTRO_TITLE if number == 0 else titles[number]
    topic = TOPICS[number]
    picture = _picture("teoria", name, topic.figure) if topic.figure else None
    stylesheet, extra = _stylesheet_parts("teoria", name) if name in STYLESHEET else (None, [])
    lines = [_head(title, name, stylesheet) + "<body lang=RU>",
             '<p class=nav><a href="%s">Оглавление</a> &nbsp;|&nbsp; <a href="%s">%s</a></p>'
             % (_start_link(name), _page_link(name, "00"), REFERENCE_TITLE),
             "<h1>%s</h1>" % html.escape(title)]
    lines += _blocks_html(topic.blocks, picture, topic.figure.after if topic.figure else -1)
    see = "; ".join('<a href="%s">%s</a>' % (_page_link(name, str(target)),
                                             html.escape(titles[target]))
                    for target in topic.see)
    lines += ["<p class=see>См. также: %s.</p>" % see, "<hr>",
              '<p class=nav><a href="%s">К оглавлению</a></p>' % _start_link(name),
              "</body>", "</html>", ""]
    return _archive("teoria", name, title, "\n".join(lines), extra, picture,
                    name in BASE64_HTML, name in BROWSER_SAVED)


def reference_archive() -> Archive:
    name = "00"
    stylesheet, extra = _stylesheet_parts("teoria", name)
    rows = "\n".join("<tr><td>%s</td><td>%s</td></tr>" % (sup(a), sup(b))
                     for a, b in REFERENCE_VALUES)
    terms = "\n".join("<tr><td><b>%s</b></td><td>%s</td></tr>" % (sup(a), sup(b))
                      for a, b in REFERENCE_TERMS)
    body = "\n".join([
        _head(REFERENCE_TITLE, name, stylesheet) + "<body lang=RU>",
        '<p class=nav><a href="INDEX.HTML">Оглавление</a></p>',
        "<h1>%s</h1>" % REFERENCE_TITLE,
        "<p>%s</p>" % sup(REFERENCE_INTRO),
        "<table>\n<tr><th>Показатель</th><th>Значение</th></tr>\n%s\n</table>" % rows,
        "<table>\n<tr><th>Термин</th><th>Определение</th></tr>\n%s\n</table>" % terms,
        '<p class=see>Подробнее: <a href="36.mht">%s</a>; <a href="27.mht">%s</a>.</p>'
        % (page_titles()[36], page_titles()[27]),
        '<hr>\n<p class=nav><a href="INDEX.HTML">К оглавлению</a></p>',
        "</body>", "</html>", ""])
    return _archive("teoria", name, REFERENCE_TITLE, body, extra, None, False, False)


def help_archive(page: HelpPage) -> Archive:
    picture = _picture("Spravka", page.name, page.figure) if page.figure else None
    lines = [_head(page.title, page.name, None) + "<body lang=RU>",
             "<h1>%s</h1>" % html.escape(page.title)]
    lines += _blocks_html(page.blocks, picture, page.figure.after if page.figure else -1)
    if page.name != "Index":
        back = "index.mht" if page.name == "o_programme" else "Index.mht"
        lines += ["<hr>", '<p class=nav><a href="%s">Содержание справки</a></p>' % back]
    lines += ["</body>", "</html>", ""]
    return _archive("Spravka", page.name, page.title, "\n".join(lines), [], picture,
                    page.base64_html, False)


def start_page() -> bytes:
    titles = page_titles()
    pages = leaf_pages()
    lines = [
        "<html>", "<head>",
        '<meta http-equiv="Content-Type" content="text/html; charset=%s">' % CHARSET,
        "<title>Электронный справочник водителя погрузчика</title>",
        "<style>\n%s</style>" % STYLE, "</head>", "<body lang=RU>",
        "<h1>Электронный справочник водителя погрузчика</h1>",
        "<p>Добро пожаловать! Справочник содержит теоретический курс подготовки водителей "
        "погрузчиков: от основ механики и электротехники до устройства, обслуживания и "
        "безопасной работы машины. Темы открываются из оглавления на левой панели или по "
        "ссылкам ниже; слово в текстах тем можно найти на панели поиска.</p>",
        '<p class=nav><a href="0.mht">%s</a> &nbsp;|&nbsp; <a href="00.mht">%s</a></p>'
        % (INTRO_TITLE, REFERENCE_TITLE),
    ]
    # Nested lists that mirror the contents tree: a chapter's sub-list sits inside its item.
    for position, (level, text) in enumerate(CONTENTS):
        previous = CONTENTS[position - 1][0] if position else -1
        if level > previous:
            lines.append("<ul>")
        else:
            lines.append("</li>")
            lines += ["</ul>\n</li>"] * (previous - level)
        if position in pages:
            page = pages[position]
            target = "36.Mht" if page == 36 else "%d.mht" % page
            lines.append('<li><a href="%s">%s</a>' % (target, html.escape(titles[page])))
        else:
            lines.append("<li><b>%s</b>" % html.escape(text.rstrip()))
    lines += ["</li>", "</ul>"] + ["</li>\n</ul>"] * CONTENTS[-1][0]
    lines += ["</body>", "</html>", ""]
    return crlf("\n".join(lines))


def index_text(number: int) -> bytes:
    """The searchable text of a page: its title, then its paragraphs one per line."""
    topic = TOPICS[number]
    lines = [INTRO_TITLE if number == 0 else page_titles()[number]]
    for index, block in enumerate(topic.blocks):
        if topic.figure is not None and index == topic.figure.after:
            lines.append(topic.figure.caption)
        if isinstance(block, str):
            lines.append(block)
        else:
            lines += block[1]
    return ("\r\n".join(plain(line) for line in lines) + "\r\n").encode(CHARSET)


README = (
    "This tree is generated by tools/make_sample.py (python3 tools/make_sample.py sample).\n"
    "Do not edit it by hand: change the script or its modules under tools/sample/ instead.\n"
    "teoria/ holds the handbook pages, poisk/ the search index files, Spravka/ the help pages.\n"
)


def build() -> tuple[dict[str, bytes], dict[str, Archive]]:
    archives: dict[str, Archive] = {}
    for number in range(0, 39):
        archives["teoria/%d.mht" % number] = topic_archive(str(number))
    archives["teoria/00.mht"] = reference_archive()
    for page in HELP_PAGES:
        archives["Spravka/%s.mht" % page.name] = help_archive(page)
    files = {path: archive.render() for path, archive in archives.items()}
    files["teoria/INDEX.HTML"] = start_page()
    for number in SEARCHABLE:
        files["poisk/%d.txt" % number] = index_text(number)
    files["README.txt"] = README.encode("ascii")
    # Git must store the archives and index files byte for byte, CRLF line ends included.
    files[".gitattributes"] = b"* -text\n"
    return files, archives

