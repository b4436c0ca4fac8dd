"""Verifies a written sample tree: bytes, archive structure, references and index files.

Archives are parsed with Python's email package, which knows nothing of how they were
written, so a fault in the hand-made encoders shows up as a decoded part that differs from
what was meant to be stored.
"""

from __future__ import annotations

import email
import email.policy
import os
import re
import zlib
from email.message import Message

from .build import CHARSET, SEARCHABLE
from .mhtml import Archive
from .texts import CONTENTS, INTRO_TITLE, leaf_pages, page_titles

PAGE_SIZE_KB = (4, 40)
TREE_LIMIT = 3 * 1024 * 1024


def _png_ok(data: bytes) -> bool:
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return False
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        crc = int.from_bytes(data[pos + 8 + length:pos + 12 + length], "big")
        if crc != zlib.crc32(kind + body):
            return False
        if kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
    return len(zlib.decompress(idat)) == height * (1 + 3 * width)


def _line_problems(path: str, data: bytes) -> list[str]:
    problems = []
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data):
        problems.append("%s: a line does not end in CRLF" % path)
    return problems


def _archive_problems(path: str, data: bytes, expected: Archive,
                      known: dict[str, set[str]]) -> list[str]:
    """known: folder -> lower-cased file names in it, since the pages' links ignore case."""
    problems = _line_problems(path, data)
    message = email.message_from_bytes(data, policy=email.policy.compat32)
    if (message.get_content_type() != "multipart/related"
            or message.get_param("type") != "text/html"):
        problems.append("%s: not multipart/related with type text/html" % path)
        return problems
    parts: list[Message] = message.get_payload()
    if len(parts) != len(expected.parts):
        return problems + ["%s: %d parts, expected %d" % (path, len(parts), len(expected.parts))]
    locations, content_ids = set(), set()
    for part, want in zip(parts, expected.parts):
        location = part["Content-Location"]
        if not location or not location.startswith("file:///C:/"):
            problems.append("%s: part without a file:///C:/ location" % path)
        locations.add(location)
        if part["Content-ID"]:
            content_ids.add(part["Content-ID"].strip("<>"))
        decoded = part.get_payload(decode=True)
        if decoded != want.body:
            problems.append("%s: part %s does not decode to what was stored" % (path, location))
        raw = part.get_payload(decode=False)
        if any(len(line) > 76 for line in raw.split("\r\n")):
            problems.append("%s: part %s has a line over 76 columns" % (path, location))
        if part.get_content_type() == "image/png" and not _png_ok(decoded):
            problems.append("%s: part %s is not a valid PNG" % (path, location))
    html_part = parts[0]
    if html_part.get_content_type() != "text/html" or html_part.get_param("charset") != CHARSET:
        problems.append("%s: first part is not windows-1251 HTML" % path)
    text = html_part.get_payload(decode=True).decode(CHARSET)
    base = html_part["Content-Location"].rsplit("/", 1)[0] + "/"
    for ref in re.findall(r'(?:src|href)="([^"]+)"', text):
        lower = ref.lower()
        if lower.startswith("cid:"):
            if ref[4:] not in content_ids:
                problems.append("%s: %s names no part" % (path, ref))
        elif lower.endswith((".mht", ".html")):
            if ref.rsplit("/", 1)[-1].lower() not in known[path.split("/", 1)[0]]:
                problems.append("%s: link %s leads to no file" % (path, ref))
        else:
            location = ref if lower.startswith("file:") else base + ref
            if location not in locations:
                problems.append("%s: %s names no part" % (path, ref))
    return problems


def _index_problems(root: str) -> tuple[list[str], dict[int, bytes]]:
    problems, texts = [], {}
    titles = page_titles()
    seen = {}
    for number in SEARCHABLE:
        path = "poisk/%d.txt" % number
        with open(os.path.join(root, path), "rb") as f:
            data = f.read()
        texts[number] = data
        problems += _line_problems(path, data)
        if data.startswith(b"\xef\xbb\xbf"):
            problems.append(path + ": starts with a byte-order mark")
        try:
            # The program ends a line at CR LF, and at a lone CR or LF too.
            first = re.split(r"\r\n|\r|\n", data.decode(CHARSET, errors="strict"), maxsplit=1)[0]
        except UnicodeDecodeError:
            problems.append(path + ": not windows-1251")
            continue
        want = INTRO_TITLE if number == 0 else titles[number]
        if first != want:
            problems.append("%s: title %r, expected %r" % (path, first, want))
        if first in seen:
            problems.append("%s: same title as index file %d" % (path, seen[first]))
        seen[first] = number
    return problems, texts


def _found(texts: dict[int, bytes], word: str) -> set[int]:
    """The program's rule: a case-sensitive byte match anywhere in the file's text."""
    needle = word.encode(CHARSET)
    return {n for n, data in texts.items() if needle in data}


def _search_problems(texts: dict[int, bytes]) -> list[str]:
    problems = []
    capital_only = _found(texts, "Противовес") - _found(texts, "противовес")
    if not capital_only or not _found(texts, "противовес"):
        problems.append("no index file holds 'Противовес' only capitalised beside others "
                        "holding it in lower case")
    inside_only = {n for n in _found(texts, "насос")
                   if not re.search(r"насос(?![а-я])", texts[n].decode(CHARSET))}
    if not inside_only:
        problems.append("no index file holds 'насос' only inside longer words")
    if _found(texts, "экзамен") != {0}:
        problems.append("'экзамен' should be found in index file 0 only")
    return problems


def _contents_problems() -> list[str]:
    """The program's page map must follow its tree: the n-th leaf in pre-order opens page n."""
    problems = []
    rule = {}
    for position, (level, _) in enumerate(CONTENTS):
        following = CONTENTS[position + 1][0] if position + 1 < len(CONTENTS) else -1
        if following <= level:
            rule[position] = len(rule) + 1
    pages = leaf_pages()
    if len(CONTENTS) != 48 or len(pages) != 38:
        problems.append("contents: %d nodes and %d leaves, expected 48 and 38"
                        % (len(CONTENTS), len(pages)))
    for position in sorted(set(rule) | set(pages)):
        if pages.get(position) != rule.get(position):
            problems.append("contents: position %d opens page %s, expected %s"
                            % (position, pages.get(position), rule.get(position)))
    return problems


def _start_page_problems(data: bytes, known: dict[str, set[str]]) -> list[str]:
    problems = _line_problems("teoria/INDEX.HTML", data)
    links = {ref.lower() for ref in re.findall(r'href="([^"]+)"', data.decode(CHARSET))}
    for ref in sorted(links - known["teoria"]):
        problems.append("teoria/INDEX.HTML: link %s leads to no file" % ref)
    pages = {"%d.mht" % n for n in range(0, 39)} | {"00.mht"}
    for name in sorted(pages - links):
        problems.append("teoria/INDEX.HTML: no link to " + name)
    return problems


def check_tree(root: str, files: dict[str, bytes], archives: dict[str, Archive]) -> list[str]:
    problems = []
    on_disk = set()
    for folder, _, names in os.walk(root):
        for name in names:
            on_disk.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    for path in sorted(on_disk - set(files)):
        problems.append("unexpected file " + path)
    total = 0
    known: dict[str, set[str]] = {}
    for path in files:
        folder, _, name = path.rpartition("/")
        known.setdefault(folder, set()).add(name.lower())
    for path in sorted(files):
        full = os.path.join(root, path)
        if not os.path.exists(full):
            problems.append("missing " + path)
            continue
        with open(full, "rb") as f:
            data = f.read()
        total += len(data)
        if data != files[path]:
            problems.append(path + ": differs from what the generator writes")
        if path == "teoria/INDEX.HTML":
            problems += _start_page_problems(data, known)
        if path in archives:
            problems += _archive_problems(path, data, archives[path], known)
            kb = len(data) / 1024
            if not PAGE_SIZE_KB[0] <= kb <= PAGE_SIZE_KB[1] and path.startswith("teoria/"):
                problems.append("%s: %.1f KB, outside %d-%d KB" % (path, kb, *PAGE_SIZE_KB))
    if total > TREE_LIMIT:
        problems.append("tree is %d bytes, over %d" % (total, TREE_LIMIT))
    index_problems, texts = _index_problems(root)
    problems += index_problems + _search_problems(texts) + _contents_problems()
    return problems
