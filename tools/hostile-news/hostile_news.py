#!/usr/bin/python3
"""A news feed server for trying the terminal's news window against hostile articles.

Serves the feed the terminal asks for ("/CHS/news/content/xml/rss.xml" or
"/EN/news/content/xml/rss.xml") on 127.0.0.1 only. The feed carries, newest first:
  1. an article that is one unbroken run of --run characters (default 262,144) in a paragraph,
  2. the same run inside a bold span in a list item,
  3. the same run in a table cell,
  4. an ordinary article of words of about the same length,
  5. a short ordinary article.
Every request is logged to stderr with the size of the answer.

    /usr/bin/python3 tools/hostile-news/hostile_news.py --port 7343
"""
import argparse
import http.server
import sys
import time

PATHS = ("/CHS/news/content/xml/rss.xml", "/EN/news/content/xml/rss.xml")


def feed(run):
    now = time.time()
    items = [
        ("Unbroken run of %d characters" % run, "<p>" + "x" * run + "</p>"),
        ("Unbroken run in a list item", "<ul><li><b>" + "y" * run + "</b></li></ul>"),
        ("Unbroken run in a table cell", "<table><tr><td>" + "z" * run + "</td><td>cell</td></tr></table>"),
        ("Ordinary long article", "<p>" + "Dollar index edges higher, bonds steady. " * (run // 41) + "</p>"),
        ("Short article", "<p>The dollar index rose in Asian trading.</p>"),
    ]
    out = ['<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel>'
           "<title>hostile</title><link>http://127.0.0.1/</link><description>hostile</description>\n"]
    for i, (title, body) in enumerate(items):
        # The date as the terminal reads it: "March 5, 2012 14:30:00".
        at = time.gmtime(now - i * 600)
        date = time.strftime("%B %d, %Y %H:%M:%S", at)
        out.append("<item><title>%s</title><pubDate>%s</pubDate><description><![CDATA[%s]]></description></item>\n"
                   % (title, date, body))
    out.append("</channel></rss>\n")
    return "".join(out).encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    run = 262144

    def do_GET(self):
        if self.path not in PATHS:
            self.send_error(404)
            return
        body = feed(self.run)
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), fmt % args))
        sys.stderr.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=4794)
    parser.add_argument("--run", type=int, default=262144, help="length of the unbroken run")
    args = parser.parse_args()
    Handler.run = args.run
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    sys.stderr.write("hostile news on http://127.0.0.1:%d\n" % args.port)
    sys.stderr.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
