#!/usr/bin/env python3
"""Builds the user guide installed with the program: one self-contained HTML page.

    python3 tools/make_user_guide.py README.md LICENSE OUTPUT.html

The page is the README (the Markdown this project writes: headings, paragraphs, lists,
tables, code blocks, links, pictures, `code`, *emphasis* and **strong**), with the licence's
text at the end of its "Licence" section (or in one of its own at the end). Pictures are embedded, so the page needs nothing beside it. A section whose
heading follows the line "<!-- not in the user guide -->" is left out, and so are links to
the repository's other Markdown files (their text stays): they are not installed.
Only the standard library is used.
"""

import base64
import html
import os
import re
import sys

SKIP_MARK = '<!-- not in the user guide -->'

STYLE = '''body { font: 16px/1.5 sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em; color: #222; }
h1, h2, h3 { line-height: 1.2; } h2 { border-bottom: 1px solid #ccc; padding-bottom: .2em; margin-top: 1.6em; }
code, pre { font-family: monospace; background: #f3f3f3; } pre { padding: .6em; overflow-x: auto; }
table { border-collapse: collapse; margin: 1em 0; } th, td { border: 1px solid #ccc; padding: .25em .6em; vertical-align: top; }
th { background: #f3f3f3; text-align: left; } img { max-width: 100%; }'''


def slug(text):
    return re.sub(r'[^a-z0-9]+', '-', text.lower()).strip('-')


class Inline:
    """Markdown inline syntax to HTML; pictures from the source folder are embedded."""

    def __init__(self, folder):
        self.folder = folder

    def picture(self, alt, target):
        path = os.path.join(self.folder, target)
        if re.match(r'[a-z]+:', target) or not os.path.isfile(path):
            return f'<img src="{html.escape(target)}" alt="{html.escape(alt)}">'
        kind = 'image/png' if target.endswith('.png') else 'image/svg+xml' if target.endswith('.svg') else 'image/jpeg'
        with open(path, 'rb') as fh:
            data = base64.b64encode(fh.read()).decode('ascii')
        return f'<img src="data:{kind};base64,{data}" alt="{html.escape(alt)}">'

    def link(self, text, target):
        if re.match(r'[a-z]+:', target) or target.startswith('#'):
            return f'<a href="{html.escape(target)}">{text}</a>'
        return text  # another file of the repository: not installed with the guide

    def __call__(self, text):
        # Code spans first: nothing inside them is markup.
        parts = re.split(r'(`[^`]+`)', text)
        out = []
        for part in parts:
            if part.startswith('`') and part.endswith('`') and len(part) > 1:
                out.append('<code>' + html.escape(part[1:-1]) + '</code>')
                continue
            s = html.escape(part, quote=False)
            s = re.sub(r'!\[([^\]]*)\]\(([^)\s]+)\)', lambda m: self.picture(html.unescape(m[1]), html.unescape(m[2])), s)
            s = re.sub(r'\[([^\]]+)\]\(([^)\s]+)\)', lambda m: self.link(m[1], html.unescape(m[2])), s)
            s = re.sub(r'\*\*([^*]+)\*\*', r'<strong>\1</strong>', s)
            s = re.sub(r'(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])', r'<em>\1</em>', s)
            out.append(s)
        return ''.join(out)


def table_cells(line):
    return [c.strip() for c in line.strip().strip('|').split('|')]


def without_skipped_sections(lines):
    kept, skip_level, pending = [], None, False
    for line in lines:
        heading = re.match(r'(#+) ', line)
        if heading and skip_level is not None and len(heading[1]) <= skip_level:
            skip_level = None
        if line.strip() == SKIP_MARK:
            pending = True
            continue
        if pending and heading:
            skip_level, pending = len(heading[1]), False
        if skip_level is None:
            kept.append(line)
    return kept


def convert(lines, inline):
    """Markdown lines to HTML blocks; returns (title, body)."""
    body, title, i = [], 'Figurine', 0
    paragraph = []
    ids = set()

    def unique(anchor):
        n, candidate = 1, anchor
        while candidate in ids:
            n += 1
            candidate = f'{anchor}-{n}'
        ids.add(candidate)
        return candidate

    def flush():
        if paragraph:
            body.append('<p>' + inline(' '.join(paragraph)) + '</p>')
            paragraph.clear()

    while i < len(lines):
        line = lines[i].rstrip('\n')
        stripped = line.strip()
        if not stripped or stripped.startswith('<!--'):
            flush()
            i += 1
        elif line.startswith('```'):
            flush()
            i += 1
            code = []
            while i < len(lines) and not lines[i].startswith('```'):
                code.append(lines[i].rstrip('\n'))
                i += 1
            i += 1
            body.append('<pre><code>' + html.escape('\n'.join(code)) + '</code></pre>')
        elif line.startswith('    ') and not paragraph:
            code = []
            while i < len(lines) and (lines[i].startswith('    ') or not lines[i].strip()):
                code.append(lines[i].rstrip('\n')[4:])
                i += 1
            while code and not code[-1]:
                code.pop()
            body.append('<pre><code>' + html.escape('\n'.join(code)) + '</code></pre>')
        elif re.match(r'#+ ', line):
            flush()
            level = len(line) - len(line.lstrip('#'))
            text = line[level:].strip()
            if level == 1:
                title = text
            body.append(f'<h{level} id="{unique(slug(text))}">{inline(text)}</h{level}>')
            i += 1
        elif stripped.startswith('|') and i + 1 < len(lines) and re.match(r'\s*\|[\s:|-]+\|\s*$', lines[i + 1]):
            flush()
            rows = ['<tr>' + ''.join(f'<th>{inline(c)}</th>' for c in table_cells(line)) + '</tr>']
            i += 2
            while i < len(lines) and lines[i].strip().startswith('|'):
                rows.append('<tr>' + ''.join(f'<td>{inline(c)}</td>' for c in table_cells(lines[i])) + '</tr>')
                i += 1
            body.append('<table>\n' + '\n'.join(rows) + '\n</table>')
        elif re.match(r'\s*([-*]|\d+\.) ', line):
            flush()
            ordered = bool(re.match(r'\s*\d+\.', line))
            items = []
            while i < len(lines):
                item = re.match(r'\s*(?:[-*]|\d+\.) (.*)', lines[i])
                if item:
                    items.append([item[1].strip()])
                elif lines[i].startswith('  ') and lines[i].strip() and items:
                    items[-1].append(lines[i].strip())  # the item goes on
                else:
                    break
                i += 1
            tag = 'ol' if ordered else 'ul'
            body.append(f'<{tag}>\n' + '\n'.join('<li>' + inline(' '.join(it)) + '</li>' for it in items) + f'\n</{tag}>')
        else:
            paragraph.append(stripped)
            i += 1
    flush()
    return title, '\n'.join(body)


def main(argv):
    if len(argv) != 4:
        sys.exit('usage: make_user_guide.py README.md LICENSE OUTPUT.html')
    readme, licence, output = argv[1:]
    with open(readme, encoding='utf-8') as fh:
        lines = without_skipped_sections(fh.readlines())
    with open(licence, encoding='utf-8') as fh:
        licence_text = fh.read().strip()
    title, body = convert(lines, Inline(os.path.dirname(os.path.abspath(readme))))
    # The licence's text ends its own section, or a section of its own at the end.
    text = f'<pre>{html.escape(licence_text)}</pre>'
    heading = '<h2 id="licence">'
    if heading in body:
        start = body.index(heading)
        end = body.find('\n<h2 ', start + 1)
        end = len(body) if end < 0 else end
        body = body[:end] + '\n' + text + body[end:]
    else:
        body += f'\n{heading}Licence</h2>\n{text}'
    page = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f'<title>{html.escape(title)}: user guide</title>\n<style>\n{STYLE}\n</style>\n</head>\n<body>\n'
            f'{body}\n</body>\n</html>\n')
    with open(output + '.part', 'w', encoding='utf-8') as fh:
        fh.write(page)
    os.replace(output + '.part', output)


if __name__ == '__main__':
    main(sys.argv)
