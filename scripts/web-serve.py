#!/usr/bin/env python3
"""Serves the browser build (build/web) over HTTP.

    scripts/web-serve.py SITE [--port N] [--lan]

Binds 127.0.0.1 unless --lan is given; with --lan a phone on the same network can load the game
(docs/web.md says what a phone then can and cannot do over plain HTTP). Every file is sent with
its right type (browsers compile wasm only as application/wasm) and with no-cache, so that a
rebuilt site is what the next reload gets; the service worker keeps the offline copy.
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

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
