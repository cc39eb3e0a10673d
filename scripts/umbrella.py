#!/usr/bin/env python3
"""Writes each library's umbrella header: one include of every header below its folder."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARIES = {'kernel/solidcore.h': 'kernel'}

# The headers git knows (added or committed), so work in progress stays out.
tracked = subprocess.run(['git', 'ls-files'], cwd=ROOT, capture_output=True, text=True).stdout.split()

for umbrella, folder in LIBRARIES.items():
    headers = [p for p in tracked if p.startswith(folder + '/') and p.endswith('.h') and p != umbrella]
    lines = ['#pragma once', '// Every exported declaration of the library, for applications and outside tests.', '']
    lines += [f'#include "{h}"' for h in sorted(headers)]
    with open(os.path.join(ROOT, umbrella), 'w') as out:
        out.write('\n'.join(lines) + '\n')
