#!/usr/bin/env python3
"""Soak: many QUORVA processes in a row, to see that nothing builds up.

    python3 bench/soak.py [--runs 1000] [--program build/release/app/QUORVA]

Each run judges a small pair (alternately given by path and through pipes, and alternately a pair that
passes both checks and one that fails the colour check). The script reports:
  - the peak resident memory of every run (from wait4), first hundred against last hundred: flat means
    nothing accumulates from run to run;
  - file descriptors: every STRACE_EVERY-th run is traced, and every descriptor it opened must be closed or
    be one of the three standard ones when it exits (skipped when strace is missing);
  - the soak's own descriptors before and after;
  - that nothing was written: the images' folder, the working folder and TMPDIR hold what they held.
"""
import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

STRACE_EVERY = 50


def bmp_bytes(width, height, pixel):
    """An uncompressed 24-bit BMP of width x height pixels, pixel(x, y) -> (r, g, b)."""
    pad = (4 - (3 * width) % 4) % 4
    row_bytes = 3 * width + pad
    header = struct.pack('<2sIHHI', b'BM', 54 + row_bytes * height, 0, 0, 54)
    header += struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, row_bytes * height, 2835, 2835, 0, 0)
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((b, g, r))
        rows += bytes(pad)
    return header + bytes(rows)


def own_descriptors():
    return sorted(os.listdir('/proc/self/fd'))


def feed(data):
    """A pipe whose read end the child inherits; a thread writes `data` into it."""
    read_end, write_end = os.pipe()
    os.set_inheritable(read_end, True)

    def write():
        try:
            os.write(write_end, data)
        except BrokenPipeError:
            pass
        finally:
            os.close(write_end)

    thread = threading.Thread(target=write)
    thread.start()
    return read_end, thread


def descriptors_left_open(trace_path):
    """Descriptors above 2 that the traced process opened and did not close."""
    open_fds = set()
    opened = re.compile(r'^\d+\s+(?:open|openat|pipe2?|dup2?|dup3|socket|memfd_create)\(.*\)\s+=\s+(\d+)')
    pipe_pair = re.compile(r'^\d+\s+pipe2?\(\[(\d+), (\d+)\]')
    closed = re.compile(r'^\d+\s+close\((\d+)\)\s+=\s+0')
    with open(trace_path) as trace:
        for line in trace:
            if m := pipe_pair.match(line):
                open_fds.update((int(m.group(1)), int(m.group(2))))
            elif m := opened.match(line):
                open_fds.add(int(m.group(1)))
            elif m := closed.match(line):
                open_fds.discard(int(m.group(1)))
    return sorted(fd for fd in open_fds if fd > 2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=1000)
    parser.add_argument('--program', default='build/release/app/QUORVA')
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    strace = shutil.which('strace')

    images = tempfile.mkdtemp(prefix='quorva-soak-images-')
    work = tempfile.mkdtemp(prefix='quorva-soak-work-')
    tmp = tempfile.mkdtemp(prefix='quorva-soak-tmp-')
    traces = tempfile.mkdtemp(prefix='quorva-soak-traces-')
    scene = bmp_bytes(96, 128, lambda x, y: ((3 * x + y) % 256, (x + 2 * y) % 256, (x * y // 7) % 256))
    black = bmp_bytes(96, 128, lambda x, y: (0, 0, 0))
    for name, data in (('scene.bmp', scene), ('black.bmp', black)):
        with open(os.path.join(images, name), 'wb') as f:
            f.write(data)
    before = {folder: sorted(os.listdir(folder)) for folder in (images, work, tmp)}
    soak_fds_before = own_descriptors()
    environment = dict(os.environ, TMPDIR=tmp, OMP_NUM_THREADS=os.environ.get('OMP_NUM_THREADS', '2'))

    peaks_kib, statuses, leaks, traced = [], {}, [], 0
    start = time.monotonic()
    for run in range(args.runs):
        passes = run % 2 == 0
        second = scene if passes else black
        through_pipes = run % 4 >= 2
        feeds = []
        if through_pipes:
            feeds = [feed(scene), feed(second)]
            paths = [f'/dev/fd/{fd}' for fd, _ in feeds]
        else:
            paths = [os.path.join(images, 'scene.bmp'), os.path.join(images, 'scene.bmp' if passes else 'black.bmp')]
        command = [program] + paths
        trace_path = None
        if strace and run % STRACE_EVERY == 0:
            trace_path = os.path.join(traces, f'{run}.trace')
            command = [strace, '-f', '-qq', '-o', trace_path,
                       '-e', 'trace=open,openat,close,pipe,pipe2,dup,dup2,dup3,socket,memfd_create'] + command
        child = subprocess.Popen(command, cwd=work, env=environment, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, pass_fds=[fd for fd, _ in feeds])
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        for fd, thread in feeds:
            os.close(fd)
            thread.join()
        statuses[child.returncode] = statuses.get(child.returncode, 0) + 1
        if trace_path:
            traced += 1
            # Descriptors the soak handed over (the pipes) are the child's to keep until it exits.
            left = [fd for fd in descriptors_left_open(trace_path) if fd not in [f for f, _ in feeds]]
            if left:
                leaks.append((run, left))
        else:
            peaks_kib.append(usage.ru_maxrss)
    elapsed = time.monotonic() - start
    after = {folder: sorted(os.listdir(folder)) for folder in (images, work, tmp)}
    soak_fds_after = own_descriptors()

    first, last = peaks_kib[:100], peaks_kib[-100:]
    print(f'{args.runs} runs in {elapsed:.1f} s ({elapsed / args.runs * 1000:.0f} ms each); exit statuses {statuses}')
    print(f'peak RSS, first 100 untraced runs: median {statistics.median(first) / 1024:.1f} MiB, '
          f'max {max(first) / 1024:.1f} MiB')
    print(f'peak RSS, last 100 untraced runs:  median {statistics.median(last) / 1024:.1f} MiB, '
          f'max {max(last) / 1024:.1f} MiB')
    print(f'peak RSS over all untraced runs: min {min(peaks_kib) / 1024:.1f} MiB, max {max(peaks_kib) / 1024:.1f} MiB')
    if strace:
        print(f'descriptors: {traced} traced runs, {len(leaks)} left descriptors open at exit {leaks[:5]}')
    else:
        print('descriptors: strace is not installed, runs not traced')
    print(f'the soak\'s own descriptors: {len(soak_fds_before)} before, {len(soak_fds_after)} after')
    written = {folder: sorted(set(after[folder]) - set(before[folder])) for folder in after}
    print(f'files written: {sum(len(v) for v in written.values())} {written if any(written.values()) else ""}')
    for folder in (images, work, tmp, traces):
        shutil.rmtree(folder, ignore_errors=True)
    expected = {0: args.runs}
    ok = statuses == expected and not leaks and soak_fds_before == soak_fds_after and not any(written.values())
    print('soak: ' + ('nothing builds up' if ok else 'SOMETHING IS WRONG'))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
