#!/usr/bin/env python3
"""Serves the phone's page on 127.0.0.1 with the two headers its threads need: a page may use
SharedArrayBuffer (the device's threads are Web Workers sharing one memory) only when it is
cross-origin isolated.

    web/serve.py [--port N] [--dir build/web/page] [--without-isolation]
                                                     (--port 0: any free port)

Prints the page's address once it listens, then serves until stopped.
"""

import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("QUORVEL_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8030)
    parser.add_argument("--dir", default=os.path.join("build", "web", "page"))
    # As a server that does not send the two headers does: for checking what the page says then.
    parser.add_argument("--without-isolation", action="store_true")
    args = parser.parse_args()
    Handler.isolated = not args.without_isolation
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print(f"serve: no page in {args.dir} (scripts/build-web)", file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"web: the phone is at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
