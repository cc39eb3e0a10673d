#!/usr/bin/env python3
"""Writes each library's umbrella header: one include of every header below its folder."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARIES = {'kernel/solidcore.h': 'kernel'}

for umbrella, folder in LIBRARIES.items():
    headers = []
    for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
        for f in files:
            path = os.path.relpath(os.path.join(dirpath, f), ROOT)
            if f.endswith('.h') and path != umbrella:
                headers.append(path)
    lines = ['#pragma once', '// Every exported declaration of the library, for applications and outside tests.', '']
    lines += [f'#include "{h}"' for h in sorted(headers)]
    with open(os.path.join(ROOT, umbrella), 'w') as out:
        out.write('\n'.join(lines) + '\n')
