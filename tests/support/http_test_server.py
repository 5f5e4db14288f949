#!/usr/bin/env python3
"""A small HTTP(S) server on 127.0.0.1 for the tests.

Usage: http_test_server.py ROUTES.json [--log FILE] [--cert PEM --key PEM]

Prints "PORT <n>" once it listens. ROUTES maps a path to what it answers:
  status   (200)           the status code
  headers  ({})            extra response headers
  body     ("")            a text body, or
  file                     a file whose bytes are the body, or
  size                     that many bytes of "x"
  delay    (0)             seconds to wait before answering
  echo     (false)         the body is the request's headers, one "Name: value" a line
  nolength (false)         no Content-Length: the body ends when the connection closes
Any other path answers 404. With --log every request appends one JSON line
(method, path, headers) to FILE.
"""
import argparse
import json
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("routes")
    parser.add_argument("--log")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    with open(args.routes, encoding="utf-8") as f:
        routes = json.load(f)

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def do_GET(self):
            if args.log:
                with open(args.log, "a", encoding="utf-8") as log:
                    log.write(json.dumps({"method": "GET", "path": self.path,
                                          "headers": dict(self.headers.items())}) + "\n")
            route = routes.get(self.path)
            if route is None:
                route = {"status": 404, "body": "not found"}
            time.sleep(route.get("delay", 0))
            if route.get("echo"):
                body = "".join(f"{k}: {v}\n" for k, v in self.headers.items()).encode()
            elif "file" in route:
                with open(route["file"], "rb") as f:
                    body = f.read()
            elif "size" in route:
                body = b"x" * route["size"]
            else:
                body = route.get("body", "").encode()
            self.send_response(route.get("status", 200))
            for name, value in route.get("headers", {}).items():
                self.send_header(name, value)
            if route.get("nolength"):
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass

    class Server(ThreadingHTTPServer):
        daemon_threads = True

        def handle_error(self, *unused):
            pass  # clients that give up early are part of the tests

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
