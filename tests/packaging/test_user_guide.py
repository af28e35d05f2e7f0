"""The user guide writer (tools/make_user_guide.py) on a small README of every construct it reads."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOOL = HERE.parent.parent / "tools" / "make_user_guide.py"
PNG = bytes.fromhex("89504e470d0a1a0a")  # enough of a PNG to be embedded

README = """# Tiny

Some *emphasis*, **strong** and `a <b> & c` in one
paragraph, with a [web link](https://example.org/?a=1&b=2), a [file link](docs/OTHER.md)
and a [jump](#usage).

![the picture](pic.png)

## Usage

- first item
  going on
- second item

1. one
2. two

| key | value |
|---|---|
| `Left` | a <number> |

    indented <code>

```
fenced & code
```

## Usage

<!-- not in the user guide -->
## For contributors

Nothing of this is in the guide.

### Deeper

Nor this.

## Licence

The text:
"""


class UserGuideTest(unittest.TestCase):
    def write(self, readme, licence="MIT License\n\nCopyright (c) 2026 Someone\n\nPermission <granted>.\n"):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="guide-test-")))
        (folder / "README.md").write_text(readme)
        (folder / "LICENSE").write_text(licence)
        (folder / "pic.png").write_bytes(PNG)
        out = folder / "guide.html"
        subprocess.run([sys.executable, str(TOOL), str(folder / "README.md"), str(folder / "LICENSE"), str(out)],
                       check=True)
        self.assertEqual(sorted(p.name for p in folder.iterdir()), ["LICENSE", "README.md", "guide.html", "pic.png"])
        return out.read_text()

    def test_every_construct_becomes_escaped_html(self):
        page = self.write(README)
        self.assertIn("<title>Tiny: user guide</title>", page)
        for part in ('<h1 id="tiny">Tiny</h1>',
                     "<p>Some <em>emphasis</em>, <strong>strong</strong> and <code>a &lt;b&gt; &amp; c</code> in one "
                     'paragraph, with a <a href="https://example.org/?a=1&amp;b=2">web link</a>, a file link '
                     'and a <a href="#usage">jump</a>.</p>',
                     '<img src="data:image/png;base64,iVBORw0KGgo=" alt="the picture">',
                     '<h2 id="usage">Usage</h2>', '<h2 id="usage-2">Usage</h2>',
                     "<ul>\n<li>first item going on</li>\n<li>second item</li>\n</ul>",
                     "<ol>\n<li>one</li>\n<li>two</li>\n</ol>",
                     "<tr><th>key</th><th>value</th></tr>\n<tr><td><code>Left</code></td><td>a &lt;number&gt;</td></tr>",
                     "<pre><code>indented &lt;code&gt;</code></pre>",
                     "<pre><code>fenced &amp; code</code></pre>"):
            self.assertIn(part, page)

    def test_marked_sections_are_left_out_and_the_licence_ends_its_section(self):
        page = self.write(README)
        self.assertNotIn("contributors", page)
        self.assertNotIn("Nor this", page)
        self.assertIn('<h2 id="licence">Licence</h2>\n<p>The text:</p>\n<pre>MIT License\n\n'
                      'Copyright (c) 2026 Someone\n\nPermission &lt;granted&gt;.</pre>\n</body>', page)
        self.assertEqual(page.count('id="licence"'), 1)

    def test_a_readme_without_a_licence_section_gets_one_at_the_end(self):
        page = self.write("# Tiny\n\nText.\n")
        self.assertIn('<p>Text.</p>\n<h2 id="licence">Licence</h2>\n<pre>MIT License', page)


if __name__ == "__main__":
    unittest.main()
