#!/usr/bin/env python3
"""The web page on http://127.0.0.1:PORT/ for scripts/web.sh serve: the files of
DIR as they are, but FILE.gz in place of FILE (with FILE's type and
Content-Encoding: gzip) for a browser that takes gzip. Port 0 takes a free
one; the line it prints names the address.

    serve_page.py DIR PORT
"""
import http.server
import os
import sys

directory, port = sys.argv[1], int(sys.argv[2])


class Handler(http.server.SimpleHTTPRequestHandler):
    # WebAssembly compiles as it arrives only when served as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.opus': 'audio/ogg'}

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=directory, **kwargs)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if 'gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path + '.gz'):
            return super().send_head()
        f = open(path + '.gz', 'rb')
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
        self.send_header('Vary', 'Accept-Encoding')
        self.end_headers()
        return f


server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler)
print(f"Serving {directory} on http://127.0.0.1:{server.server_address[1]}/ (Python's http.server; Ctrl+C stops it)",
      flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
