"""Single-file web archives (multipart/related, RFC 2557) as Windows programs save them.

The handbook's pages were saved on Windows by a word processor or by a browser, so the
archives written here copy their habits: CRLF line ends throughout, quoted-printable HTML
with 76-column soft breaks, base64 pictures in 76-column lines, and a file:///C:/ location
on every part. Everything is a pure function of its arguments, so a rerun gives the same bytes.
"""

from __future__ import annotations

import base64
import hashlib
from dataclasses import dataclass, field

CRLF = b"\r\n"
LINE_LIMIT = 76


def quoted_printable(data: bytes) -> bytes:
    """Encode with hard line breaks at CRLF and soft breaks so that no line exceeds 76 columns.

    Only printable ASCII other than '=' stays literal; a space or tab that would end a line
    is escaped, and an escape is never split by a soft break.
    """
    out: list[bytes] = []
    for line in data.split(CRLF):
        tokens = []
        for i, byte in enumerate(line):
            last = i == len(line) - 1
            if (33 <= byte <= 126 and byte != 0x3D) or (byte in (0x20, 0x09) and not last):
                tokens.append(bytes([byte]))
            else:
                tokens.append(b"=%02X" % byte)
        current = b""
        for index, token in enumerate(tokens):
            rest_fits = index == len(tokens) - 1 and len(current) + len(token) <= LINE_LIMIT
            if len(current) + len(token) > LINE_LIMIT - 1 and not rest_fits:
                # A space left at the end of a soft-broken line survives decoding because the
                # '=' follows it, but some decoders strip it anyway: move it to the next line.
                if current.endswith((b" ", b"\t")):
                    moved, current = current[-1:], current[:-1]
                    out.append(current + b"=")
                    current = moved
                else:
                    out.append(current + b"=")
                    current = b""
            current += token
        out.append(current)
    return CRLF.join(out)


def base64_lines(data: bytes) -> bytes:
    text = base64.b64encode(data)
    return CRLF.join(text[i:i + LINE_LIMIT] for i in range(0, len(text), LINE_LIMIT))


def rfc2047(text: str, charset: str = "windows-1251") -> str:
    """A header value such as Subject, encoded the way Windows mail components write it."""
    raw = text.encode(charset)
    if all(32 <= b < 127 for b in raw):
        return text
    return "=?%s?B?%s?=" % (charset, base64.b64encode(raw).decode("ascii"))


@dataclass
class Part:
    content_type: str
    location: str
    body: bytes
    encoding: str  # "quoted-printable" or "base64"
    content_id: str | None = None

    def render(self) -> bytes:
        headers = []
        if self.content_id is not None:
            headers.append("Content-ID: <%s>" % self.content_id)
        headers += [
            "Content-Location: %s" % self.location,
            "Content-Transfer-Encoding: %s" % self.encoding,
            "Content-Type: %s" % self.content_type,
        ]
        if self.encoding == "quoted-printable":
            body = quoted_printable(self.body)
        elif self.encoding == "base64":
            body = base64_lines(self.body)
        else:
            raise ValueError("unsupported transfer encoding " + self.encoding)
        return CRLF.join(h.encode("ascii") for h in headers) + CRLF + CRLF + body


@dataclass
class Archive:
    """One archive: the HTML part first, then the parts it refers to.

    style "word" writes the short header block of a word processor's web-archive save;
    style "browser" writes a browser's save with From/Subject/Date and a folded Content-Type.
    """

    name: str
    title: str
    parts: list[Part] = field(default_factory=list)
    style: str = "word"

    def boundary(self) -> str:
        digest = hashlib.sha1(self.name.encode("utf-8")).hexdigest().upper()
        if self.style == "browser":
            return "----=_NextPart_000_0000_%s.%s" % (digest[:8], digest[8:16])
        return "----=_NextPart_%s.%s" % (digest[:8], digest[8:16])

    def render(self) -> bytes:
        boundary = self.boundary()
        if self.style == "browser":
            head = [
                "From: <Saved by Windows Internet Explorer 8>",
                "Subject: " + rfc2047(self.title),
                "Date: Mon, 14 Sep 2009 10:21:07 +0400",
                "MIME-Version: 1.0",
                "Content-Type: multipart/related;",
                '\ttype="text/html";',
                '\tboundary="%s"' % boundary,
                "X-MimeOLE: Produced By Microsoft MimeOLE V6.00.2900.5579",
                "",
                "This is a multi-part message in MIME format.",
            ]
        elif self.style == "word":
            head = [
                "MIME-Version: 1.0",
                'Content-Type: multipart/related; boundary="%s"; type="text/html"' % boundary,
                "",
                "This document is a single-file web page (a web archive). If you see this text,"
                " open the file in a program that can show web archives.",
            ]
        else:
            raise ValueError("unknown archive style " + self.style)
        out = CRLF.join(line.encode("ascii") for line in head) + CRLF + CRLF
        for part in self.parts:
            out += b"--" + boundary.encode("ascii") + CRLF + part.render() + CRLF
        out += b"--" + boundary.encode("ascii") + b"--" + CRLF
        return out
