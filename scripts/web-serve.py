#!/usr/bin/env python3
"""Serves the browser build (build/web) over HTTP.

    scripts/web-serve.py SITE [--port N] [--lan]

Binds 127.0.0.1 unless --lan is given; with --lan a phone on the same network can load the game
(docs/web.md says what a phone then can and cannot do over plain HTTP). Every file is sent with
its right type (browsers compile wasm only as application/wasm), gzipped when the browser takes
it (as a phone would get it from a real host), and with no-cache, so that a rebuilt site is what
the next reload gets; the service worker keeps the offline copy.
"""
import argparse
import functools
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


# Gzipped copies, made once per file and change (the asset package takes a moment).
_gzipped = {}
_gzip_lock = threading.Lock()


def gzipped(path):
    st = os.stat(path)
    key = (path, st.st_mtime_ns, st.st_size)
    with _gzip_lock:
        if key not in _gzipped:
            with open(path, "rb") as f:
                _gzipped[key] = gzip.compress(f.read(), 6)
        return _gzipped[key]


def prepare(site):
    """Gzips every file of the site ahead of the first request."""
    for folder, _, names in os.walk(site):
        for name in names:
            if os.path.splitext(name)[1] in TYPES:
                gzipped(os.path.join(folder, name))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        takes_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not takes_gzip or os.path.splitext(path)[1] not in TYPES or not os.path.isfile(path):
            return super().do_GET()
        body = gzipped(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        if os.environ.get("QB_SERVE_QUIET") != "1":
            super().log_message(format, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=8000)
    ap.add_argument("--lan", action="store_true",
                    help="listen on every interface, for a phone on the same network")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        sys.exit(f"web-serve: no site in {a.site} (run make web)")
    host = "0.0.0.0" if a.lan else "127.0.0.1"
    prepare(a.site)
    server = http.server.ThreadingHTTPServer(
        (host, a.port), functools.partial(Handler, directory=a.site))
    print(f"web-serve: http://127.0.0.1:{a.port}/", flush=True)
    if a.lan:
        print(f"web-serve: on the phone, http://ADDRESS:{a.port}/ with this machine's address on "
              "the network (hostname -I)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
