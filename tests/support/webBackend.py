#!/usr/bin/env python3
"""A fake of the game's web backend over HTTPS on 127.0.0.1 (Python's standard library only).

    webBackend.py --certificate FILE --key FILE

Once it listens it prints "port=<port>". It then reads one command per line from its standard
input, a JSON object, and answers each with one line; it ends when its input closes.

Commands:
  {"cmd": "key", "id": <n>, "text": "<16 characters>"}
                     the signing key; with id 0 every request must carry "Signing-Key" 0 and a
                     "Checksum" of sixteen zeros (the default)
  {"cmd": "reset"}   forgets scripted replies, records and sessions, and numbers sessions from 1
                     again (the key stays)
  {"cmd": "reply", "method": M, "path": P, "replies": [...]}
                     the replies to M on P (the path without its query), in order, the last one
                     for good. A reply is {"status", "body", "headers": [[name, value]...],
                     "fault"}; the fault "drop" closes the connection without a reply, "cut"
                     sends half the body and closes, "oversized" announces "declaredLength"
                     bytes and sends the body
  {"cmd": "session", "required": true|false}
                     whether resources answer 401 without a valid "Session-Id" (true at start)
  {"cmd": "expire"}  every session issued so far stops being valid
  {"cmd": "asset", "path": P, "data": "<text>", "repeat": <n>, "mode": M}
                     serves the text (its characters as bytes 0-255, repeated n times, 1 by
                     default) at the path P without checksum or session. Mode "range" (the
                     default) answers a "Range" of "bytes=<a>-<b>" with 206 and a
                     "Content-Range", 416 past the end, and 200 with everything without one;
                     "ignore" always answers 200 with everything; "overlong" answers 206 with
                     one byte more than asked; "stall" answers nothing for ten seconds; "cut"
                     announces the range asked and closes after half of it; "flood" announces
                     2^40 bytes for the range and sends until the client stops reading (at most
                     256 MB); "wrong" serves the text with its first byte changed, and
                     "wrongonce" does so for the path's first request only
  {"cmd": "records"} answers the requests received so far as a JSON array of {"method", "path"
                     (with the query), "query" (decoded: name -> value), "headers" (name ->
                     value), "body", "checksumOk", "sessionOk"}

Requests:
  every request      is refused with 403 {"message": "bad checksum"} unless "Signing-Key" is the
                     key's id and "Checksum" the upper-case hex SipHash-2-4 of method, path with
                     query and body under the key's text
  POST /v1/game/auth/steam
                     with a JSON body {"token": <non-empty hex text>}: 200 "{}" with a new
                     "Set-Session-Id" ("session-<n>"), unless a reply is scripted for it;
                     otherwise 401
  anything else      401 without a valid session (while sessions are required), else the
                     scripted reply, else 404
"""
import argparse
import http.server
import json
import os
import socketserver
import ssl
import struct
import sys
import threading
from urllib.parse import parse_qs, urlparse

lock = threading.Lock()
output_lock = threading.Lock()

state = {
    "key_id": 0,
    "key_text": b"\0" * 16,
    "replies": {},
    "records": [],
    "sessions": set(),
    "next_session": 1,
    "required": True,
    "assets": {},
    "asset_requests": {},
}

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def siphash24(key, data):
    k0, k1 = struct.unpack("<QQ", key)
    v0 = k0 ^ 0x736F6D6570736575
    v1 = k1 ^ 0x646F72616E646F6D
    v2 = k0 ^ 0x6C7967656E657261
    v3 = k1 ^ 0x7465646279746573

    def sipround():
        nonlocal v0, v1, v2, v3
        v0 = (v0 + v1) & MASK
        v1 = rotl(v1, 13) ^ v0
        v0 = rotl(v0, 32)
        v2 = (v2 + v3) & MASK
        v3 = rotl(v3, 16) ^ v2
        v0 = (v0 + v3) & MASK
        v3 = rotl(v3, 21) ^ v0
        v2 = (v2 + v1) & MASK
        v1 = rotl(v1, 17) ^ v2
        v2 = rotl(v2, 32)

    whole = len(data) - len(data) % 8
    for i in range(0, whole, 8):
        m = struct.unpack("<Q", data[i:i + 8])[0]
        v3 ^= m
        sipround()
        sipround()
        v0 ^= m
    last = (len(data) & 0xFF) << 56
    for i, c in enumerate(data[whole:]):
        last |= c << (8 * i)
    v3 ^= last
    sipround()
    sipround()
    v0 ^= last
    v2 ^= 0xFF
    for _ in range(4):
        sipround()
    return v0 ^ v1 ^ v2 ^ v3


def expected_checksum(method, path, body):
    with lock:
        key_id, key_text = state["key_id"], state["key_text"]
    if key_id == 0:
        return "0", "0" * 16
    return str(key_id), "%016X" % siphash24(key_text, method.encode() + path.encode("latin-1") + body)


class ThreadingHTTPServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, address):
        pass


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The head and the body go out in separate writes: without this the body waits for the
    # client's delayed acknowledgement of the head.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=(), declared=None):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if declared is None else declared))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def handle_any(self):
        size = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(size) if size else b""
        url = urlparse(self.path)
        with lock:
            asset = state["assets"].get(url.path)
        if asset is not None:
            self.serve_asset(asset, body)
            return
        key_id, checksum = expected_checksum(self.command, self.path, body)
        checksum_ok = self.headers.get("Signing-Key") == key_id and self.headers.get("Checksum") == checksum
        with lock:
            session_ok = self.headers.get("Session-Id") in state["sessions"]
            required = state["required"]
            state["records"].append({
                "method": self.command, "path": self.path,
                "query": {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()},
                "headers": {k: v for k, v in self.headers.items()},
                "body": body.decode("latin-1"), "checksumOk": checksum_ok, "sessionOk": session_ok})
        if not checksum_ok:
            self.reply(403, b'{"message":"bad checksum"}')
            return
        scripted = self.scripted(url.path)
        if self.command == "POST" and url.path == "/v1/game/auth/steam" and scripted is None:
            self.login(body)
            return
        if required and not session_ok and url.path != "/v1/game/auth/steam":
            self.reply(401, b'{"message":"no session"}')
            return
        if scripted is None:
            self.reply(404, b'{"message":"nothing scripted"}')
            return
        self.answer(scripted)

    do_GET = do_POST = do_PUT = do_DELETE = handle_any

    def serve_asset(self, asset, body):
        data, mode = asset
        asked = self.headers.get("Range")
        with lock:
            state["records"].append({
                "method": self.command, "path": self.path, "query": {},
                "headers": {k: v for k, v in self.headers.items()},
                "body": body.decode("latin-1"), "checksumOk": False, "sessionOk": False})
        with lock:
            served = state["asset_requests"].get(self.path, 0)
            state["asset_requests"][self.path] = served + 1
        if mode == "stall":
            threading.Event().wait(10)
            self.close_connection = True
            return
        if mode == "wrong" or (mode == "wrongonce" and served == 0):
            data = bytes([data[0] ^ 1]) + data[1:] if data else data
            mode = "range"
        elif mode == "wrongonce":
            mode = "range"
        first = last = None
        if asked is not None and asked.startswith("bytes=") and "-" in asked:
            try:
                first, last = (int(part) for part in asked[len("bytes="):].split("-", 1))
            except ValueError:
                first = last = None
        if mode == "ignore" or first is None:
            self.reply(200, data)
            return
        if first >= len(data) or last < first:
            self.reply(416, b"", [("Content-Range", "bytes */%d" % len(data))])
            return
        end = min(last + 1, len(data))
        chunk = data[first:end] + (b"x" if mode == "overlong" else b"")
        content_range = ("Content-Range", "bytes %d-%d/%d" % (first, end - 1, len(data)))
        if mode == "cut":
            self.reply(206, chunk[: len(chunk) // 2], [content_range], declared=len(chunk))
            self.close_connection = True
            return
        if mode == "flood":
            self.flood(content_range)
            return
        self.reply(206, chunk, [content_range])

    def flood(self, content_range):
        self.send_response(206)
        self.send_header(*content_range)
        self.send_header("Content-Length", str(1 << 40))
        self.end_headers()
        block = b"\0" * 65536
        try:
            for _ in range(4096):
                self.wfile.write(block)
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def scripted(self, path):
        with lock:
            queue = state["replies"].get((self.command, path))
            if not queue:
                return None
            return queue.pop(0) if len(queue) > 1 else queue[0]

    def login(self, body):
        try:
            token = json.loads(body.decode("utf-8")).get("token", "")
        except (ValueError, AttributeError):
            token = ""
        if not isinstance(token, str) or not token:
            self.reply(401, b'{"message":"no ticket"}')
            return
        with lock:
            session = "session-%d" % state["next_session"]
            state["next_session"] += 1
            state["sessions"].add(session)
        self.reply(200, b"{}", [("Set-Session-Id", session)])

    def answer(self, reply):
        body = reply.get("body", "").encode("utf-8")
        headers = [tuple(header) for header in reply.get("headers", [])]
        fault = reply.get("fault", "")
        status = reply.get("status", 200)
        if fault == "drop":
            self.close_connection = True
            return
        if fault == "cut":
            self.reply(status, body[: len(body) // 2], headers, declared=len(body))
            self.close_connection = True
            return
        if fault == "oversized":
            self.reply(status, body, headers, declared=reply.get("declaredLength", len(body)))
            self.close_connection = True
            return
        self.reply(status, body, headers)


def command(request):
    name = request.get("cmd")
    with lock:
        if name == "key":
            state["key_id"] = int(request["id"])
            state["key_text"] = request["text"].encode("latin-1")
        elif name == "reset":
            state["replies"].clear()
            del state["records"][:]
            state["sessions"].clear()
            state["next_session"] = 1
            state["required"] = True
            state["assets"].clear()
            state["asset_requests"].clear()
        elif name == "asset":
            data = request.get("data", "").encode("latin-1") * int(request.get("repeat", 1))
            state["assets"][request["path"]] = (data, request.get("mode", "range"))
        elif name == "reply":
            state["replies"][(request["method"], request["path"])] = list(request["replies"])
        elif name == "session":
            state["required"] = bool(request["required"])
        elif name == "expire":
            state["sessions"].clear()
        elif name == "records":
            return json.dumps(state["records"])
        else:
            return "unknown"
    return "ok"


def main():
    parser = argparse.ArgumentParser(description="A fake of the game's web backend.")
    parser.add_argument("--certificate", required=True)
    parser.add_argument("--key", required=True)
    options = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.certificate, options.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port=%d" % server.server_address[1], flush=True)
    for line in sys.stdin:
        try:
            answer = command(json.loads(line))
        except (ValueError, KeyError, TypeError) as error:
            answer = "error " + str(error).replace("\n", " ")
        with output_lock:
            sys.stdout.write(answer + "\n")
            sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
