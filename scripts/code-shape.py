#!/usr/bin/env python3
"""The shape of the code, for reviews: the largest source files, the longest
functions and the includes that reach up a layer (or from a tool into the
windows). Tests and benchmarks are left out.

    scripts/code-shape.py [--top N]      (from the source folder)

A function's length is counted from its signature's first line to its closing
brace, after blanking comments and literals; a top-level or namespace-level
brace that does not open a namespace, class, struct, enum or union starts one.
Layers: core < engine, update < application < ui < app, tools; engine and
update do not include each other, and tools include no ui header.
"""
import os
import re
import subprocess
import sys

LAYERS = {'core': 0, 'engine': 1, 'update': 1, 'application': 2, 'ui': 3, 'app': 4, 'tools': 4}


def scan(path):
    text = open(path, encoding='utf-8').read()
    # blank out comments and string/char literals, keeping newlines
    out = []; i = 0; n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i); j = n if j < 0 else j
            out.append(' ' * (j - i)); i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j])); i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(' ' * (j + 1 - i)); i = j + 1
        else:
            out.append(c); i += 1
    src = ''.join(out)
    lines = src.split('\n')
    results = []; stack = []  # entries: ('scope'|'func', startline, name)
    depth_func = None
    for ln, line in enumerate(lines, 1):
        for pos, ch in enumerate(line):
            if ch == '{':
                if depth_func is not None:
                    stack.append(('inner', ln, ''))
                    continue
                head = src[:sum(len(l) + 1 for l in lines[:ln - 1]) + pos]
                stmt = re.split(r'[;{}]', head)[-1]
                if re.search(r'\b(namespace|class|struct|enum|union)\b', stmt) and '(' not in stmt:
                    stack.append(('scope', ln, ''))
                else:
                    m = re.findall(r'([~\w:]+)\s*\(', stmt)
                    name = m[0] if m else stmt.strip()[:40]
                    sig_lines = [l for l in stmt.split('\n') if l.strip()]
                    first = ln - stmt.count('\n')
                    if stmt.count('\n') and not stmt.split('\n')[0].strip():
                        first += 1
                    while first < ln and (not lines[first - 1].strip() or lines[first - 1].lstrip().startswith('#')):
                        first += 1
                    stack.append(('func', first, name)); depth_func = len(stack)
            elif ch == '}':
                kind, start, name = stack.pop()
                if kind == 'func':
                    results.append((ln - start + 1, name, start)); depth_func = None
    return results

def sources():
    files = subprocess.run(['git', 'ls-files', '*.cpp', '*.h'], capture_output=True, text=True,
                           check=True).stdout.split()
    return [f for f in files if f.split('/')[0] in LAYERS]


def crossing(path, headers):
    """headers: a header's file name to its path, for includes without a folder."""
    found = []
    src = path.split('/')[0]
    with open(path, encoding='utf-8') as f:
        for m in re.finditer(r'#include "([^"]+)"', f.read()):
            target = m.group(1) if '/' in m.group(1) else headers.get(m.group(1), '')
            dst = target.split('/')[0]
            if dst not in LAYERS or dst == src:
                continue
            if (LAYERS[dst] > LAYERS[src] or LAYERS[dst] == LAYERS[src] or
                    (src == 'tools' and dst == 'ui')):
                found.append(f'{path} -> {target}')
    return found


def main():
    top = int(sys.argv[sys.argv.index('--top') + 1]) if '--top' in sys.argv else 5
    files = sources()
    sizes = sorted(((sum(1 for _ in open(f, encoding='utf-8')), f) for f in files), reverse=True)
    print('largest files (lines):')
    for n, f in sizes[:top]:
        print(f'{n:6d}  {f}')
    lengths = sorted((r for f in files if f.endswith('.cpp') for r in
                      ((length, f'{f}:{start}', name) for length, name, start in scan(f))),
                     reverse=True)
    print('longest functions (lines):')
    for n, where, name in lengths[:top]:
        print(f'{n:6d}  {where}  {name}')
    headers = {}
    for f in files:
        if f.endswith('.h'):
            headers.setdefault(os.path.basename(f), f)
    arrows = [a for f in files for a in crossing(f, headers)]
    print(f'includes that cross layers the wrong way: {len(arrows)}')
    for a in arrows:
        print(f'        {a}')


if __name__ == '__main__':
    main()
