#!/usr/bin/env python3
"""Times kqxs-update over missing days while source 1 accepts connections and
never answers and sources 2 and 3 serve whole pages, all on 127.0.0.1.

    bench/silent-source.py BUILD_BIN [DAYS] [TIMEOUT_MS]

Copies BUILD_BIN/KQXS.db (the shipped history) to a temporary folder, writes a
KQXSUpdater.ini beside a copy of kqxs-update, asks for DAYS days after the
newest stored day (default 10) with HTTP/TimeoutMs TIMEOUT_MS (default 3000)
and the other settings at their defaults, and prints the wall time and the
tool's exit status.
"""
import datetime
import http.server
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

DIGITS = [5] * 10 + [4] * 10 + [3] * 3 + [2] * 4


def page(day):
    prizes = []
    for i, d in enumerate(DIGITS):
        value = (day.toordinal() * 7919 + i * 104729) % (10 ** d)
        prizes.append(str(value).zfill(d))
    cells = "</td><td><div>".join(p + "</div>" for p in prizes)
    return ("<html><body><p>" + "x" * 1200 + "</p>"
            f"<div>Kết quả xổ số ngày {day:%d/%m/%Y}</div>"
            '<table><tr><td class="giaidb"><div>' + cells +
            "</td></table></tr></table></body></html>").encode()


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        name = self.path.rsplit("/", 1)[-1].replace("xsmb-", "").replace(".html", "")
        try:
            day = datetime.date.fromisoformat(name)
        except ValueError:
            self.send_error(404)
            return
        body = page(day)
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    bin_dir = sys.argv[1]
    days = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    timeout = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    work = tempfile.mkdtemp()
    shutil.copy(os.path.join(bin_dir, "kqxs-update"), work)
    db = os.path.join(work, "KQXS.db")
    shutil.copy(os.path.join(bin_dir, "KQXS.db"), db)
    last = sqlite3.connect(db).execute("select max(Ngay) from KQXS").fetchone()[0]
    first = datetime.date.fromisoformat(last) + datetime.timedelta(days=1)
    end = first + datetime.timedelta(days=days - 1)

    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(128)  # connections wait in the backlog, never answered
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    good = f"http://127.0.0.1:{server.server_address[1]}"
    with open(os.path.join(work, "KQXSUpdater.ini"), "w") as ini:
        ini.write(f"[HTTP]\nTimeoutMs={timeout}\n[Sources]\n"
                  f"Source1=http://127.0.0.1:{silent.getsockname()[1]}\n"
                  f"Source2={good}\nSource3={good}\n")
    start = time.monotonic()
    run = subprocess.run([os.path.join(work, "kqxs-update"), "--db", db,
                          "--from", first.isoformat(), "--to", end.isoformat()],
                         capture_output=True, text=True)
    elapsed = time.monotonic() - start
    stored = sqlite3.connect(db).execute(
        "select count(*) from KQXS where Ngay between ? and ?",
        (first.isoformat(), end.isoformat())).fetchone()[0]
    print(f"{days} days, source 1 silent, TimeoutMs={timeout}: {elapsed:.1f} s, "
          f"exit {run.returncode}, {stored} days stored")
    server.shutdown()
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
