#!/usr/bin/env python3
"""Every page given, checked as HTML5 by two validators of Debian's: html5lib's parser, which
reports every departure from the HTML5 parsing rules, and tidy, which reports elements and
attributes out of place. Prints each finding as PAGE:LINE:COL: message; exits 1 on any."""
import subprocess
import sys

import html5lib


def parse_errors(page):
    parser = html5lib.HTMLParser(strict=False)
    with open(page, 'rb') as f:
        parser.parse(f)
    for (line, col), code, data in parser.errors:
        detail = ', '.join(f'{k}={v}' for k, v in sorted((data or {}).items()))
        yield f'{page}:{line}:{col}: html5lib: {code}' + (f' ({detail})' if detail else '')


def tidy_findings(page):
    run = subprocess.run(['tidy', '-q', '-e', '--gnu-emacs', 'yes', page], capture_output=True,
                         text=True, check=False)
    for line in run.stderr.splitlines():
        if line.strip():
            yield 'tidy: ' + line


def main(pages):
    findings = 0
    for page in pages:
        for finding in list(parse_errors(page)) + list(tidy_findings(page)):
            print(finding)
            findings += 1
    print(f'{len(pages)} pages checked, {findings} findings')
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
